/*
 * Checks ray casts, sphere casts and closest-point queries against a small scene that is built
 * anew for each test. The tests share a column of colliders over the origin: boxes centred at
 * heights 2, 4 and 6, a trigger sphere at height 3 and the flat ground at 0. No test steps the
 * scene, so the queries must find the colliders where their nodes were placed, including a capsule
 * added in the middle of a test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SphereCollider.h"
#include "support/engine/physics/TestCourse.h"
#include "engine/physics/TriangleMeshCollider.h"

namespace {
// Three boxes stacked apart above a flat course, a trigger between them, one box on layer 2.
struct PhysicsQueryTest : ::testing::Test {
  // The members below build on this node as they are initialised, so it has to be declared before
  // them.
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  TriangleMeshCollider* ground = TestCourse::Build(root.get(), 4, 4, 2, 0);
  BoxCollider* boxes[3];
  SphereCollider* trigger;
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      Node* n = root->AddChild("Box");
      n->localPosition = {0, 2.0f + 2 * i, 0};
      boxes[i] = n->AddComponent<BoxCollider>();
    }
    boxes[1]->GetNode()->layer = 2;
    Node* t = root->AddChild("Trigger");
    t->localPosition = {0, 3, 0};
    trigger = t->AddComponent<SphereCollider>();
    // The sphere spans heights 2.7 to 3.3, which leaves a gap of 0.2 to the box below (top at 2.5)
    // and to the one above (bottom at 3.5).
    trigger->radius = 0.3f;
    trigger->isTrigger = true;
  }
};
}  // namespace

TEST_F(PhysicsQueryTest, RayCastAllReturnsEveryHitSortedAndRespectsMasksAndTriggers) {
  std::vector<RaycastHit> hits;
  int n = scene->RaycastAll({0, 20, 0}, Vector3::down(), hits, PhysicsScene::kInfinity, PhysicsScene::kAllLayers);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(hits[0].collider, boxes[2]);
  // The top box is centred at 6 and reaches up to 6.5, so a ray from 20 meets it after 13.5.
  EXPECT_NEAR(hits[0].distance, 20 - 6.5f, 1e-3);
  EXPECT_NEAR(hits[0].normal.y, 1, 1e-4);
  EXPECT_EQ(hits[1].collider, boxes[1]);
  EXPECT_EQ(hits[2].collider, trigger);
  EXPECT_EQ(hits[3].collider, boxes[0]);
  EXPECT_EQ(hits[4].collider, ground);
  EXPECT_NEAR(hits[4].point.y, 0, 1e-4);
  EXPECT_GE(hits[4].triangleIndex, 0);
  // The default mask leaves layer 2 out; triggers can be left out too.
  n = scene->RaycastAll({0, 20, 0}, Vector3::down(), hits, PhysicsScene::kInfinity,
                        PhysicsScene::kDefaultRaycastLayers, PhysicsScene::QueryTriggers::Ignore);
  // Of the five hits, the box on layer 2 and the trigger drop out, which moves the lowest box up
  // to index 1.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(hits[1].collider, boxes[0]);
  RaycastHit nearest;
  // The last argument limits the ray's length: 14 reaches the top box at 13.5, while 13 ends short
  // of it.
  ASSERT_TRUE(scene->Raycast({0, 20, 0}, Vector3::down(), nearest, 14));
  EXPECT_EQ(nearest.collider, boxes[2]);
  EXPECT_FALSE(scene->Raycast({0, 20, 0}, Vector3::down(), nearest, 13));
}

TEST_F(PhysicsQueryTest, SphereCastAllFindsEveryColliderIncludingOnesOverlappingAtTheStart) {
  std::vector<RaycastHit> hits;
  // The sphere's centre starts inside the lowest box. The trigger is missed: its centre is about
  // 0.89 away, more than the two radii together (0.8), and the sphere moves away from it.
  int n = scene->SphereCastAll({0.4f, 2.2f, 0}, 0.5f, Vector3::down(), hits, PhysicsScene::kInfinity,
                               PhysicsScene::kAllLayers);
  ASSERT_EQ(n, 2);  // the box it starts in, the ground below
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits.back().collider, ground);
  EXPECT_NEAR(hits.back().distance, 2.2f - 0.5f, 1e-2);
  n = scene->SphereCastAll({5, 20, 0}, 1, Vector3{-1, -1, 0}, hits, PhysicsScene::kInfinity,
                           1u << 0, PhysicsScene::QueryTriggers::Ignore);
  for (auto& h : hits) EXPECT_NE(h.collider, boxes[1]);
}

TEST_F(PhysicsQueryTest, RayHitsCapsulesExactly) {
  Node* n = root->AddChild("Capsule");
  n->localPosition = {10, 1, 0};
  n->localRotation = Quaternion::Euler(0, 0, 30);
  auto* c = n->AddComponent<CapsuleCollider>();
  c->radius = 0.25f;
  c->height = 1.5f;
  RaycastHit hit;
  // The tilt is about z, so the capsule's axis stays at right angles to this ray along z. The ray
  // aims at the centre and so meets the surface one radius early, at 4.75.
  ASSERT_TRUE(scene->Raycast({10, 1, -5}, Vector3::forward(), hit));
  EXPECT_EQ(hit.collider, c);
  EXPECT_NEAR(hit.distance, 5 - 0.25f, 1e-4);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3);
}

TEST_F(PhysicsQueryTest, ClosestPointOfAConvexCollider) {
  // From outside, the answer lies on the box's face at half its width; a point already inside
  // comes back unchanged.
  Vector3 p = boxes[0]->ClosestPoint({3, 2, 0});
  EXPECT_NEAR(p.x, 0.5f, 2e-3);
  EXPECT_NEAR(p.y, 2, 1e-3);
  Vector3 inside = boxes[0]->ClosestPoint({0.1f, 2, 0});
  EXPECT_EQ(inside, (Vector3{0.1f, 2, 0}));
}
