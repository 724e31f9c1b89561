#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Node.h"
#include "engine/PhysicsTrajectory.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

namespace {
// Bodies of two and three boxes (compound shapes) dropped one above the other past a column of
// ledges that stand just beside their path, so that their pairs with the ledges begin and end
// again and again (and the algorithms lent to them go back and are set up anew for bodies of
// another shape), then onto the ground; every body's pose after each step. With `bulletsOwn` the
// scene makes Bullet's compound algorithms itself.
std::vector<float> Fall(bool bulletsOwn) {
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  btCompoundCollisionAlgorithm::CreateFunc direct;
  btCompoundCollisionAlgorithm::SwappedCreateFunc swapped;
  if (bulletsOwn) {
    auto* dispatcher = static_cast<btCollisionDispatcher*>(scene->World()->getDispatcher());
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
      if (other == COMPOUND_SHAPE_PROXYTYPE) continue;
      dispatcher->registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &direct);
      dispatcher->registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, &swapped);
    }
  }
  Node* ground = root->AddChild("Ground");
  ground->localPosition = {0, -0.5f, 0};
  ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
  // The bodies' right faces fall at x = 0.425, the ledges' left faces stand at 0.44 (with the
  // margins the boxes overlap); every other ledge a little closer, so that some touch.
  for (int k = 0; k < 10; ++k) {
    Node* ledge = root->AddChild("Ledge");
    ledge->localPosition = {0.54f - 0.01f * (float)(k % 2), 1.0f + 0.8f * (float)k, 0};
    ledge->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  }
  std::vector<RigidBody*> bodies;
  for (int b = 0; b < 4; ++b) {
    int parts = 2 + b % 2;
    float half = 0.15f * (float)(parts - 1) + 0.125f;
    Node* n = root->AddChild("Body");
    n->localPosition = {0.425f - half, 9.5f + 2.5f * (float)b, 0};
    auto* body = n->AddComponent<RigidBody>();
    for (int part = 0; part < parts; ++part) {
      Node* piece = n->AddChild("Piece");
      piece->localPosition = {0.3f * (float)part - 0.15f * (float)(parts - 1), 0, 0};
      piece->AddComponent<BoxCollider>()->size = {0.25f, 0.3f, 0.35f};
    }
    bodies.push_back(body);
  }
  return PhysicsTrajectory::Record(*scene, bodies, 150);
}
}  // namespace

// Lending and taking back the compound algorithms changes no contact: the bodies move exactly as
// with Bullet's own, bit for bit.
TEST(PhysicsCompoundAlgorithmPoolTest, CompoundBodiesMoveBitIdenticallyToBulletsOwnAlgorithm) {
  std::vector<float> pooled = Fall(false), bullets = Fall(true);
  ASSERT_EQ(pooled.size(), bullets.size());
  EXPECT_EQ(PhysicsTrajectory::Differing(pooled, bullets), 0);
  // Every body fell past the ledges to the ground.
  for (size_t b = 0; b < 4; ++b) EXPECT_LT(PhysicsTrajectory::LastY(pooled, 4, b), 1.0f) << b;
}
