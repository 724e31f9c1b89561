#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"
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
}  // namespace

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
