// The lamp walker: the drag's tangent mapping, his leg gains following the lean, the rival's tilt
// multiplier, and Fix holding a limp man.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Mathf.h"
#include "engine/physics/ArticulationBody.h"
#include "game/ManPart.h"
#include "game/men/ManDefaultCtrl11.h"
#include "support/game/PivotWalkerBench.h"

namespace {
Json Ctrl11Settings() {
  return Json{{"hipsPid", {{"kp", 3000}, {"ki", 0}, {"kd", 50}}},
              {"thighPid", {{"kp", 1000}, {"ki", 2}, {"kd", 30}}},
              {"shinPid", {{"kp", 800}, {"ki", 4}, {"kd", 20}}},
              {"headPid", {{"kp", 1}, {"ki", 0}, {"kd", 1}}},
              {"forearmPid", {{"kp", 10}, {"ki", 0}, {"kd", 1}}}};
}

struct Ctrl11Fixture : ::testing::Test {
  PivotWalkerBench<ManDefaultCtrl11> b{PivotWalkerTemplate("ManDefaultCtrl11", Ctrl11Settings())};
};
}  // namespace

TEST(ManDefaultCtrl11Test, TangentMappingKeepsTheLeanBelowARightAngle) {
  ManDefaultCtrl11::Settings s;
  s.tangentTiltControl = true;
  for (float drag : {0.0f, 1.0f, 100.0f, 1e6f}) {
    float tiltX, tiltZ;
    ManDefaultCtrl11::TiltFromDrag(s, drag, drag, tiltX, tiltZ);
    EXPECT_LT(tiltX, 90) << drag;
    EXPECT_GT(tiltZ, -90) << drag;
  }
  float tiltX, tiltZ;
  ManDefaultCtrl11::TiltFromDrag(s, 0, 0, tiltX, tiltZ);
  EXPECT_NEAR(tiltX, s.baseTiltXAngle, 1e-4f);
  s.tangentTiltControl = false;
  ManDefaultCtrl11::TiltFromDrag(s, 0.1f, 0.1f, tiltX, tiltZ);
  EXPECT_FLOAT_EQ(tiltX, 7.5f + 10);
  EXPECT_FLOAT_EQ(tiltZ, -30);
}

TEST(ManDefaultCtrl11Test, LampIsFullFromTheLargestLeanOn) {
  ManDefaultCtrl11::Settings s;  // lean bounds 0 and 15
  EXPECT_LT(ManDefaultCtrl11::LampFill(s, 0.999f * 15), 1);
  EXPECT_GE(ManDefaultCtrl11::LampFill(s, 15), 1);
}

TEST_F(Ctrl11Fixture, LegGainsFollowTheLeanShare) {
  ASSERT_NE(b.man, nullptr);
  b.bench.Step(true, {});
  // Base lean 7.5° of at most 15°: about half the configured kp and ki; kd as configured.
  float w = std::sin(7.5f * Mathf::Deg2Rad) / std::sin(15 * Mathf::Deg2Rad);
  EXPECT_NEAR(b.man->ThighGains().kp, 1000 * w, 1e-2f);
  EXPECT_NEAR(b.man->ThighGains().ki, 2 * w, 1e-4f);
  EXPECT_FLOAT_EQ(b.man->ThighGains().kd, 30);
  EXPECT_NEAR(b.man->ShinGains().kp, 800 * w, 1e-2f);
  EXPECT_NE(b.man->LastCase(), -1);
}

TEST_F(Ctrl11Fixture, NegativeTiltMultiplierHoldsTheLeanAtItsLowerBound) {
  b.man->SetTiltMultiplier(-1);
  b.bench.Step(true, {});
  // Lower bound 0: the hips' goal is upright, facing along the road.
  EXPECT_LT(Quaternion::Angle(b.man->HipsGoal(), Quaternion::identity()), 0.01f);
  EXPECT_FLOAT_EQ(b.man->ThighGains().kp, 0);
}

TEST_F(Ctrl11Fixture, FixHoldsALimpManAtTheFixPoint) {
  Vector3 fixPoint = b.man->hips->Body()->WorldCenterOfMass();
  b.man->Fix(Velbo::PidSettings(20000, 0, 2000));
  for (int i = 0; i < 150; ++i) b.bench.Step(false, {});
  EXPECT_EQ(b.man->ForceFactor(), 0);
  EXPECT_LT(Vector3::Distance(b.man->hips->Body()->WorldCenterOfMass(), fixPoint), 0.1f);
}
