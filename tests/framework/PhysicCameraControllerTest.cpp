#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "framework/PhysicCameraController.h"

using Velbo::PhysicCameraController;

namespace {
// A rig without a body or camera: the node itself is the body's pose, the view is 90 deg wide.
struct Rig {
  Node root{"Camera"};
  PhysicCameraController* rig = root.AddComponent<PhysicCameraController>();
  Camera* cam = root.AddComponent<Camera>();
  Rig() {
    rig->camera = cam;
    cam->fieldOfView = 90;  // tanV = 1
    cam->SetPixelSize(100, 100);
    rig->ManualStart();
  }
};
// A rig on a weightless body in a world of its own: a solid ball of radius 0.3 and a proximity
// trigger of radius 1 around it, held at its start by its goal.
struct BodyRig {
  std::unique_ptr<Node> world = std::make_unique<Node>("World");
  PhysicsScene* scene = world->AddComponent<PhysicsScene>();
  Node* node = world->AddChild("Rig");
  RigidBody* body = node->AddComponent<RigidBody>();
  SphereCollider* ball = node->AddComponent<SphereCollider>();
  SphereCollider* near = node->AddComponent<SphereCollider>();
  PhysicCameraController* rig = node->AddComponent<PhysicCameraController>();
  BodyRig() {
    body->useGravity = false;
    ball->radius = 0.3f;
    near->radius = 1;
    near->isTrigger = true;
    rig->rigidbody = body;
    rig->collider = ball;
    rig->proximityCollider = near;
    rig->positionPid = {36, 0, 12};
    rig->ManualStart();
  }
  void AddWall(float x) {
    Node* wall = world->AddChild("Wall");
    wall->localPosition = {x, 0, 0};
    wall->AddComponent<BoxCollider>()->size = {0.2f, 4, 4};
  }
  void Step() {
    rig->ManualFixedUpdate(0.02f);
    scene->Step(0.02f);
  }
};
}  // namespace

// The trigger overlaps the rig's own ball all the time; only other geometry counts as near.
TEST(PhysicCameraController, ProximityIgnoresTheRigsOwnBall) {
  BodyRig r;
  r.rig->SetProximityAvoidance(1, 1);
  for (int i = 0; i < 5; ++i) r.Step();
  EXPECT_FALSE(r.rig->NearCollision());
  EXPECT_FALSE(r.rig->Colliding());
  EXPECT_TRUE(Vector3::Approximately(r.body->Position(), Vector3::zero()));

  // A wall 0.7 away lies inside the trigger but out of the ball's reach: near, and pushed away.
  r.AddWall(0.8f);
  for (int i = 0; i < 3; ++i) {
    r.Step();
    EXPECT_TRUE(r.rig->NearCollision()) << i;
    EXPECT_FALSE(r.rig->Colliding()) << i;
  }
  for (int i = 0; i < 60; ++i) r.Step();
  EXPECT_LT(r.body->Position().x, -0.01f);
}

// The routines set the same proximity radius every step; a new radius still reaches the world.
TEST(PhysicCameraController, ProximityRadiusChangesTakeEffect) {
  BodyRig r;
  r.AddWall(1.6f);
  r.rig->SetProximityAvoidance(1, 0);
  for (int i = 0; i < 3; ++i) {
    r.rig->SetProximityAvoidance(1, 0);
    r.Step();
    EXPECT_FALSE(r.rig->NearCollision()) << i;
  }
  r.rig->SetProximityAvoidance(2, 0);
  r.Step();
  EXPECT_TRUE(r.rig->NearCollision());
  EXPECT_FLOAT_EQ(r.near->radius, 2);
}

TEST(PhysicCameraController, FitByMoveFramesPointsWithMargins) {
  struct Case {
    float side;
    float distance;
  } cases[] = {{0.1f, 1.25f}, {0.0f, 1.0f}};
  for (auto c : cases) {
    Rig r;
    r.rig->FitByMove(Vector3::forward(), 0, 0, c.side, c.side, {{-1, 0, 0}, {1, 0, 0}});
    Vector3 g = r.rig->PositionGoal();
    EXPECT_NEAR(g.x, 0, 1e-5f);
    EXPECT_NEAR(g.y, 0, 1e-5f);
    EXPECT_NEAR(g.z, -c.distance, 1e-5f) << c.side;
  }
  Rig single;
  single.rig->FitByMove(Vector3::right(), 0.1f, 0.2f, 0.1f, 0.1f, {{3, 4, 5}});
  EXPECT_TRUE(Vector3::Approximately(single.rig->PositionGoal(), {3, 4, 5}));
  Vector3 f = single.rig->RotationGoal() * Vector3::forward();
  EXPECT_NEAR(f.x, 1, 1e-5f);
}

TEST(PhysicCameraController, ConvergePutsTheCameraAtItsGoal) {
  Rig r;
  r.rig->FitByMove(Vector3::forward(), 0.1f, 0.2f, 0.1f, 0.1f, {{0, 0, 10}, {0, 2, 10}});
  r.rig->Converge();
  EXPECT_TRUE(Vector3::Approximately(r.root.Position(), r.rig->PositionGoal()));
}
