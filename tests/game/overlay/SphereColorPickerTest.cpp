#include "game/overlay/SphereColorPicker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "math/ColorUtility.h"

namespace {

void ExpectColor(Color actual, Color expected, float tolerance = 2e-3f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// A picker as the settings screen's template builds it, in a world of its own.
class SphereColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.AddComponent<PhysicsScene>();
    Node* node = root.AddChild("ColorPicker");
    node->localPosition = {0, 2, -1};
    body = node->AddComponent<RigidBody>();
    body->inertiaTensor = {0.1f, 0.1f, 0.1f};
    body->useGravity = false;
    node->AddComponent<SphereCollider>()->isTrigger = true;
    picker = node->AddComponent<SphereColorPicker>();
    picker->meshFilter = node->AddComponent<MeshRenderer>();
    picker->sphereTransform = node;
    picker->body = body;
    picker->rotationK = 1500;
    picker->ManualStart();
  }
  // Fixed steps of the picker and its world, with the pointer up.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      picker->ManualUpdate(0.02f, Vector2::zero(), false, root);
      picker->ManualFixedUpdate(0.02f);
      PhysicsScene::Of(picker->GetNode()).Step(0.02f);
    }
  }
  Vector3 Center() const { return picker->GetNode()->Position(); }

  Node root{"Overlay"};
  RigidBody* body = nullptr;
  SphereColorPicker* picker = nullptr;
};

}  // namespace

TEST(SphereColorPickerMapping, DirectionsGiveHueAroundTheEquatorAndLightnessUpTheAxis) {
  const float r = std::sqrt(0.5f);
  struct Case {
    Vector3 direction;
    Color color;
  } cases[] = {
      {{-1, 0, 0}, {1, 0, 0, 1}},         // hue 0 (and 1): red
      {{0, 0, -1}, {0.5f, 1, 0, 1}},      // hue 1/4
      {{1, 0, 0}, {0, 1, 1, 1}},          // hue 1/2: cyan
      {{0, 0, 1}, {0.5f, 0, 1, 1}},       // hue 3/4
      {{0, 1, 0}, {1, 1, 1, 1}},          // top: white
      {{0, -1, 0}, {0, 0, 0, 1}},         // bottom: black
      {{0, r, -r}, ColorUtility::HslToRgb(0.25f, r, 0.75f)},
      {{0, -r, -r}, ColorUtility::HslToRgb(0.25f, r, 0.25f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction.x << " " << c.direction.y << " " << c.direction.z);
    ExpectColor(SphereColorPicker::ColorOfDirection(c.direction), c.color);
  }
}

TEST_F(SphereColorPickerTest, SetColorTurnsItsDirectionToTheFrontAndGetColorReadsItBack) {
  // Colours the sphere holds (full saturation at half lightness, and the poles) come back as set.
  const Color colors[] = {{1, 1, 0, 1}, {1, 0, 0, 1}, {0, 0.4f, 1, 1}, {1, 0, 0.6f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}};
  for (Color c : colors) {
    picker->SetColor(c);
    ExpectColor(picker->GetColor(), c);
    EXPECT_EQ(body->AngularVelocity(), Vector3::zero());
  }
  // A colour off the sphere gives the nearest it has: same hue, lighter and paler alike.
  picker->SetColor(ColorUtility::HslToRgb(0.6f, 1, 0.8f));
  float h, s, l;
  ColorUtility::RgbToHsl(h, s, l, picker->GetColor());
  EXPECT_NEAR(h, 0.6f, 1e-3f);
  EXPECT_GT(l, 0.5f);
  EXPECT_LT(s, 1);
}

TEST_F(SphereColorPickerTest, ATappedPointTurnsToTheFrontAndGivesItsColour) {
  picker->SetColor(Color(1, 1, 0, 1));
  Steps(1);
  // Points on the camera's side of the sphere, off its middle.
  const Vector3 offsets[] = {{0.3f, 0.2f, -0.3f}, {-0.35f, -0.1f, -0.3f}, {0, 0.4f, -0.25f}};
  for (Vector3 offset : offsets) {
    Vector3 point = Center() + offset.Normalized() * 0.5f;
    Vector3 local = Quaternion::Inverse(body->Rotation()) * (point - Center());
    Color expected = SphereColorPicker::ColorOfDirection(local.Normalized());
    picker->RotateTo(point);
    Steps(100);
    ExpectColor(picker->GetColor(), expected, 0.02f);
    EXPECT_LT(body->AngularVelocity().Magnitude(), 0.05f);
  }
}

TEST_F(SphereColorPickerTest, ADragSpinsTheFrontTheWayTheFingerGoesAndDropsTheTapGoal) {
  struct Case {
    Vector2 drag;  // per frame, normalised screen units
    Vector3 frontMoves;
  } cases[] = {{{0.01f, 0}, {1, 0, 0}}, {{-0.01f, 0}, {-1, 0, 0}}, {{0, 0.01f}, {0, 1, 0}}};
  for (const Case& c : cases) {
    picker->SetColor(Color(1, 0, 0, 1));
    picker->RotateTo(Center() + Vector3(0, 0.5f, 0));
    const Vector3 front(0, 0, -1);
    Quaternion before = body->Rotation();
    for (int i = 0; i < 10; ++i) {
      picker->ManualUpdate(0.02f, c.drag, true, root);
      picker->ManualFixedUpdate(0.02f);
      PhysicsScene::Of(picker->GetNode()).Step(0.02f);
    }
    EXPECT_FALSE(picker->HasGoal());
    // Where the material that faced the camera has gone.
    Vector3 moved = body->Rotation() * (Quaternion::Inverse(before) * front) - front;
    EXPECT_GT(Vector3::Dot(moved, c.frontMoves), 0.05f);
  }
}
