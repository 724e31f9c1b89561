#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/Node.h"
#include "engine/PhysicsTrajectory.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConvexMeshCollider.h"
#include "engine/physics/HullShape.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriangleMeshCollider.h"
#include "support/engine/physics/TestCourse.h"

namespace {
// Points of a hull: a ring of `sides` corners at two heights, squashed or stretched by `scale`.
std::vector<Vector3> Prism(int sides, Vector3 scale) {
  std::vector<Vector3> points;
  for (int i = 0; i < sides; ++i) {
    float a = 6.2831853f * (float)i / (float)sides;
    for (float y : {-0.5f, 0.5f}) points.push_back(Vector3::Scale({std::cos(a), y, std::sin(a)}, scale));
  }
  return points;
}

// Hulls of several shapes thrown tumbling onto a fine bumpy course, every body's pose after each
// step; with `bulletsOwn` the scene uses Bullet's own convex-concave algorithm instead.
std::vector<float> Throw(bool bulletsOwn) {
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  btConvexConcaveCollisionAlgorithm::CreateFunc direct;
  btConvexConcaveCollisionAlgorithm::SwappedCreateFunc swapped;
  if (bulletsOwn) {
    auto* dispatcher = static_cast<btCollisionDispatcher*>(scene->World()->getDispatcher());
    dispatcher->registerCollisionCreateFunc(HullShape::kShapeType, TRIANGLE_MESH_SHAPE_PROXYTYPE, &direct);
    dispatcher->registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, HullShape::kShapeType, &swapped);
  }
  TestCourse::Build(root.get(), 24, 24, 0.25f, 0.2f);
  std::vector<RigidBody*> bodies;
  const Vector3 scales[] = {{0.4f, 0.8f, 0.4f}, {0.15f, 1.2f, 0.15f}, {0.6f, 0.2f, 0.5f}, {0.3f, 0.3f, 0.3f}};
  for (int k = 0; k < 4; ++k) {
    Node* n = root->AddChild("Hull");
    n->localPosition = {0.8f * (float)k - 1.2f, 0.8f + 0.3f * (float)k, 0.5f * (float)(k % 2)};
    n->localRotation = Quaternion::Euler(20.0f * (float)k, 35.0f, 10.0f);
    auto* body = n->AddComponent<RigidBody>();
    n->AddComponent<ConvexMeshCollider>()->SetPoints(Prism(5 + 3 * k, scales[k]));
    bodies.push_back(body);
  }
  bodies[0]->AddTorque({3, 1, 2}, ForceMode::Impulse);
  bodies[2]->AddForce({2, 0, -1}, ForceMode::Impulse);
  return PhysicsTrajectory::Record(*scene, bodies, 200);
}

// The static collider a body last touched.
struct LastContact : Component, ICollisionReceiver {
  Collider* other = nullptr;
  void OnCollisionStay(const Collision& c) override { other = c.collider; }
};

// A square of side 2 whose fine mesh sinks to a funnel 0.3 deep at its centre vertex; the coarse
// surface is the two triangles over its flat corners.
TriangleMeshCollider* Funnel(Node* root) {
  auto* mesh = root->AddChild("Funnel")->AddComponent<TriangleMeshCollider>();
  std::vector<Vector3> p;
  for (int z = -1; z <= 1; ++z)
    for (int x = -1; x <= 1; ++x) p.push_back({(float)x, x == 0 && z == 0 ? -0.3f : 0.0f, (float)z});
  std::vector<int> fine;
  for (int z = 0; z < 2; ++z)
    for (int x = 0; x < 2; ++x) {
      int a = z * 3 + x, c = a + 3;
      fine.insert(fine.end(), {a, c, a + 1, c, c + 1, a + 1});
    }
  mesh->SetMesh(p, fine);
  mesh->SetCoarseSurface({0, 6, 2, 6, 8, 2});
  return mesh;
}
}  // namespace

// Leaving out the triangles out of a hull's reach must not change a single contact: the bodies
// roll, slide and settle exactly as under Bullet's own algorithm, bit for bit.
TEST(PhysicsHullCourseAlgorithmTest, HullsOnACourseMoveBitIdenticallyToBulletsOwnAlgorithm) {
  std::vector<float> ours = Throw(false), bullets = Throw(true);
  ASSERT_EQ(ours.size(), bullets.size());
  EXPECT_EQ(PhysicsTrajectory::Differing(ours, bullets), 0);
  // The hulls came to lie on the course rather than falling through it.
  for (size_t b = 0; b < 4; ++b) EXPECT_GT(PhysicsTrajectory::LastY(ours, 4, b), -0.5f) << b;
}

// A hull that asks for the coarse surface rests on it, and its contacts still name the mesh's
// collider; other hulls and ray casts meet the fine mesh.
TEST(PhysicsHullCourseAlgorithmTest, AHullThatAsksForTheCoarseSurfaceRestsOnItAndOnlyIt) {
  for (bool coarse : {false, true}) {
    Node root{"World"};
    PhysicsScene* scene = root.AddComponent<PhysicsScene>();
    TriangleMeshCollider* funnel = Funnel(&root);
    Node* n = root.AddChild("Box");
    n->localPosition = {0, 0.8f, 0};
    n->AddComponent<RigidBody>();
    auto* hull = n->AddComponent<ConvexMeshCollider>();
    hull->usesCoarseSurface = coarse;
    hull->SetPoints(Prism(4, {0.3f, 0.2f, 0.3f}));
    auto* contact = n->AddComponent<LastContact>();
    for (int i = 0; i < 100; ++i) scene->Step(0.02f);
    // The box's bottom lies 0.1 below its centre; the margins add a few hundredths. In the
    // funnel it sinks below the flat rim.
    if (coarse)
      EXPECT_NEAR(n->Position().y, 0.1f, 0.06f);
    else
      EXPECT_LT(n->Position().y, 0.0f);
    EXPECT_EQ(contact->other, funnel) << coarse;
    RaycastHit hit;
    ASSERT_TRUE(scene->Raycast({0.6f, 2, 0}, Vector3::down(), hit)) << coarse;
    EXPECT_EQ(hit.collider, funnel);
    EXPECT_NEAR(hit.point.y, -0.12f, 0.01f) << coarse;
  }
}

TEST(PhysicsHullCourseAlgorithmTest, ACoarseSurfaceMustIndexTheMeshAndGoesWithANewMesh) {
  Node root{"World"};
  root.AddComponent<PhysicsScene>();
  TriangleMeshCollider* funnel = Funnel(&root);
  EXPECT_THROW(funnel->SetCoarseSurface({0, 1}), std::invalid_argument);
  EXPECT_THROW(funnel->SetCoarseSurface({0, 1, 9}), std::invalid_argument);
  EXPECT_EQ(funnel->CoarseIndices().size(), 6u);
  funnel->SetMesh(funnel->Positions(), funnel->Indices());
  EXPECT_TRUE(funnel->CoarseIndices().empty());
}
