/*
 * Checks the camera's projection maths without opening a window: world points to pixels, pixels
 * back to rays and world points, in perspective and orthographic mode. The geometry tests build a
 * CameraRig, whose fixed 800 x 600 screen makes the expected pixels easy to work out by hand. The
 * last two tests leave geometry and cover the camera's JSON fields and the creation of components
 * by name.
 */
#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/render/Camera.h"

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct CameraRig {
  Node node{"Camera"};
  Camera* camera;
  CameraRig() {
    camera = node.AddComponent<Camera>();
    // No renderer runs here to size the camera, so the expected pixels rest on this call; the
    // centre is (400, 300).
    camera->SetPixelSize(800, 600);
  }
};
}  // namespace

TEST(RenderCameraTest, WorldToScreenPointUsesLeftHandedAxesFromTheBottomLeft) {
  CameraRig r;
  ExpectNear(r.camera->WorldToScreenPoint({0, 0, 10}), {400, 300, 10});
  Vector3 right = r.camera->WorldToScreenPoint({1, 0, 10});
  Vector3 up = r.camera->WorldToScreenPoint({0, 1, 10});
  EXPECT_GT(right.x, 400);
  EXPECT_GT(up.y, 300);
  // At the edge of the vertical field of view the point reaches the top of the screen.
  float t = std::tan(30.0f * Mathf::Deg2Rad);
  // At depth 10 half the view's height is 10 * tan(30°), about 5.77, so this holds only with the
  // default field of view of 60 degrees.
  EXPECT_NEAR(r.camera->WorldToScreenPoint({0, 10 * t, 10}).y, 600, 1e-2f);
}

TEST(RenderCameraTest, ScreenPointToRayPassesThroughTheProjectedPoint) {
  CameraRig r;
  r.node.localPosition = {3, 2, -7};
  r.node.localRotation = Quaternion::Euler(20, -35, 5);
  for (Vector3 world : {Vector3(1, 0, 2), Vector3(-4, 3, 9), Vector3(3, 2, 10)}) {
    Vector3 s = r.camera->WorldToScreenPoint(world);
    Ray ray = r.camera->ScreenPointToRay(s);
    // The ray starts on the near plane and its direction is a unit vector towards the point.
    EXPECT_NEAR(Vector3::Dot(ray.origin - r.node.localPosition, r.node.Forward()), r.camera->nearClipPlane, 1e-4f);
    EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
    Vector3 toPoint = (world - ray.origin).Normalized();
    // A dot product above 0.99999 allows about a quarter of a degree between the two unit vectors.
    EXPECT_GT(Vector3::Dot(toPoint, ray.direction), 0.99999f);
    // The way back works because s.z still carries the point's depth.
    ExpectNear(r.camera->ScreenToWorldPoint(s), world, 2e-3f);
  }
}

TEST(RenderCameraTest, OrthographicRaysAreParallel) {
  CameraRig r;
  r.camera->orthographic = true;
  r.camera->orthographicSize = 5;
  Ray a = r.camera->ScreenPointToRay({0, 0, 0}), b = r.camera->ScreenPointToRay({800, 600, 0});
  ExpectNear(a.direction, {0, 0, 1});
  ExpectNear(b.direction, {0, 0, 1});
  // orthographicSize is half the view's height, so half the width is 5 * 800 / 600, about 6.67;
  // pixel (0, 0) is the bottom left corner.
  ExpectNear(a.origin, {-5.0f * 800 / 600, -5, r.camera->nearClipPlane});
  ExpectNear(r.camera->WorldToScreenPoint({5.0f * 800 / 600, 5, 3}), {800, 600, 3});
}

TEST(RenderCameraTest, FieldsRoundTripThroughJson) {
  Camera c;
  c.fieldOfView = 42;
  c.backgroundColor = Color(0.1f, 0.2f, 0.3f, 1);
  c.clearFlags = Camera::ClearFlags::Depth;
  Json j = ToJson(c);
  Camera d;
  FromJson(j, d);
  EXPECT_EQ(d.fieldOfView, 42);
  EXPECT_EQ(d.backgroundColor, c.backgroundColor);
  EXPECT_EQ(d.clearFlags, Camera::ClearFlags::Depth);
  EXPECT_STREQ(d.TypeName(), "Camera");
}

TEST(RenderCameraTest, SceneComponentsAreCreatableByName) {
  for (const char* name : {"Camera", "Light", "MeshRenderer", "RenderSettings"}) {
    auto c = ComponentRegistry::Create(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_STREQ(c->TypeName(), name);
  }
}
