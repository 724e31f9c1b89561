// The sprung walker: the press boost's life, his landing clock at twice the real rate, squatting
// instead of going limp, the estimated ground point, and the armed man walking on it.
#include <gtest/gtest.h>

#include "engine/physics/ArticulationBody.h"
#include "game/ManPart.h"
#include "game/men/ManDefaultCtrl25.h"
#include "support/game/PivotWalkerBench.h"

namespace {
struct Ctrl25Fixture : ::testing::Test {
  std::unique_ptr<PivotWalkerBench<ManDefaultCtrl25>> b;
  void Make(const Json& settings) {
    b = std::make_unique<PivotWalkerBench<ManDefaultCtrl25>>(PivotWalkerTemplate("ManDefaultCtrl25", settings));
    ASSERT_NE(b->man, nullptr);
  }
};
}  // namespace

TEST_F(Ctrl25Fixture, PressBoostStartsAtOneDecaysAndEndsOnRelease) {
  Make(Json::object());
  b->bench.Step(true, {});
  // Set to 1 by the press, then decayed once at the end of the step (rate 4 per second).
  EXPECT_NEAR(b->man->JustDownFactor(), 1 - 4 * 0.02f, 1e-6f);
  b->bench.Step(true, {});
  EXPECT_NEAR(b->man->JustDownFactor(), (1 - 4 * 0.02f) * (1 - 4 * 0.02f), 1e-6f);
  b->bench.Step(false, {});
  EXPECT_EQ(b->man->JustDownFactor(), 0);
  b->bench.Step(true, {});
  EXPECT_NEAR(b->man->JustDownFactor(), 1 - 4 * 0.02f, 1e-6f);
}

TEST_F(Ctrl25Fixture, LandingClockRunsAtTwiceTheRealRate) {
  Make(Json::object());
  // Held high above the ground, so that no foot lands.
  b->man->Warp(b->man->CenterPosition() + Vector3(0, 5, 0), Quaternion::identity());
  b->man->Fix(Velbo::PidSettings(20000, 0, 2000));
  float start = b->man->TimeSinceLastLand();
  for (int i = 0; i < 25; ++i) b->bench.Step(false, {});
  EXPECT_NEAR(b->man->TimeSinceLastLand() - start, 1.0f, 1e-4f);
}

TEST_F(Ctrl25Fixture, SitOnReleaseStaysTense) {
  Make(Json{{"sitOnRelease", true}});
  for (int i = 0; i < 10; ++i) b->bench.Step(false, {});
  // Tense speed 2 per second: ten steps of 0.02 s.
  EXPECT_NEAR(b->man->ForceFactor(), 0.4f, 1e-5f);
}

TEST_F(Ctrl25Fixture, RelaxesWithoutSitOnRelease) {
  Make(Json::object());
  for (int i = 0; i < 10; ++i) b->bench.Step(false, {});
  EXPECT_EQ(b->man->ForceFactor(), 0);
}

TEST(ManDefaultCtrl25Test, GroundPointLiesOnThePlaneStraightBelowTheMassCentre) {
  // Level ground: straight below at the lower foot's height.
  Vector3 c = ManDefaultCtrl25::GroundPointBelow({1, 2, 3}, {0, 1, 0}, 0.25f);
  EXPECT_EQ(c, Vector3(1, 0.25f, 3));
  // A slope: the point is on the plane and on the vertical through the mass centre.
  Vector3 n = Vector3(0, 1, -0.3f).Normalized();
  c = ManDefaultCtrl25::GroundPointBelow({1, 2, 3}, n, 0.1f);
  EXPECT_NEAR(Vector3::Dot(n, c), 0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(c.x, 1);
  EXPECT_FLOAT_EQ(c.z, 3);
}

TEST(ManDefaultCtrl25Test, SuspensionLengthensTheStandingLegAndNeverByTheHipsSpeed) {
  ManDefaultCtrl25::Settings s;
  s.timeRaiseFactor = 0;
  // At the stance depth: no extension; short of it: by the square of the shortfall over F.
  EXPECT_FLOAT_EQ(ManDefaultCtrl25::SuspendedDepth(s, 0.9f, 0.9f, 1, 0, 0, 0.02f), 0.9f);
  EXPECT_NEAR(ManDefaultCtrl25::SuspendedDepth(s, 0.6f, 0.9f, 1, 0, 0, 0.02f), 0.6f + 0.09f / 0.9f, 1e-6f);
  // The hips moving towards the ground (negative along the normal) does not lengthen the goal...
  EXPECT_FLOAT_EQ(ManDefaultCtrl25::SuspendedDepth(s, 0.9f, 0.9f, 1, -1, 0, 0.02f), 0.9f);
  // ...moving away shortens it.
  EXPECT_LT(ManDefaultCtrl25::SuspendedDepth(s, 0.9f, 0.9f, 1, 1, 0, 0.02f), 0.9f);
  s.timeRaiseFactor = 0.1f;
  EXPECT_NEAR(ManDefaultCtrl25::SuspendedDepth(s, 0.9f, 0.9f, 1, 0, 1, 0.02f), 1.0f, 1e-6f);
}

// A tuned set walks: one leg stands at a time and hands over at a walking rate, a foot always down.
// A pivot that changes on every step leaves both legs chattering and him bounding along.
TEST(ManDefaultCtrl25Test, TunedWalkerStandsOnOneLegAtATime) {
  Json tuned = {{"hipsPid", {{"kp", 2182.8}, {"ki", 0}, {"kd", 49.94}}},
                {"thighPid", {{"kp", 4650.8}, {"ki", 1.66}, {"kd", 81.038}}},
                {"shinPid", {{"kp", 10738}, {"ki", 4.35}, {"kd", 31.643}}},
                {"headPid", {{"kp", 1.5896}, {"ki", 0}, {"kd", 1.04}}},
                {"forearmPid", {{"kp", 14.522}, {"ki", 0}, {"kd", 1.5}}},
                {"baseTiltXAngle", 5.4514},
                {"tiltXAngleMax", 23.514},
                {"effectiveLegLengthRatio", 0.87128},
                {"relaxSpeed", 0.91912},
                {"tenseSpeed", 4},
                {"liftRatio", 0.94202},
                {"landFactorThreshold", 0.7985},
                {"kick", 20},
                {"suspension", 1.441},
                {"suspensionVelocityDecay", 2.4566},
                {"suspensionVelocityFactor", -5.9323},
                {"pivotScoreVelocityFactor", 0.006792},
                {"liftZ", 0.1081},
                {"timeRaiseFactor", 0.20149},
                {"tiltZAxisBlend", 1},
                {"landAngleBlend", 0.34196},
                {"switchScoreThreshold", 0.015887}};
  PivotWalkerBench<ManDefaultCtrl25> b(PivotWalkerTemplate("ManDefaultCtrl25", tuned));
  ASSERT_NE(b.man, nullptr);
  int switches = 0;
  const int steps = 200;
  for (int i = 0; i < steps; ++i) {
    bool pivotIsL = b.man->PivotIsL();
    b.bench.Step(true, {});
    switches += b.man->PivotIsL() != pivotIsL;
  }
  ManBench::Report r = b.bench.CurrentReport();
  float perSecond = switches / (steps * ManBench::kStep);
  EXPECT_GT(perSecond, 1.0f);
  EXPECT_LT(perSecond, 8.0f);
  EXPECT_LT(r.flightShare, 0.15f);
  EXPECT_GT(r.distanceForward, 3.0f);
  EXPECT_GT(r.minHipsHeightRatio, 0.6f);
  EXPECT_FALSE(r.fell);
  EXPECT_EQ(r.energyResets, 0);
  EXPECT_LT(r.maxBodySpeed, 20);
}
