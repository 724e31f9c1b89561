// The ground-score gait's rules: pivot choice, foot goals per case, the reach limits of a goal, and
// the turn that a sideways drag gives.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Resources.h"
#include "game/men/ManDefaultCtrl2.h"
#include "engine/Mathf.h"
#include "support/game/ManBench.h"

namespace {
using Goals = ManDefaultCtrl2::FootGoals;
using Plane = ManDefaultCtrl2::LegPlane;

struct GoalCase {
  bool pivotIsL;
  float landL, landR;
  int expectedCase;
  // Expected goals, from left (zL = 0.3, zM_L = 0.05) and right (zR = -0.2, zM_R = 0.1).
  Goals expected;
};

TEST(ManDefaultCtrl2Gait, FootGoalsFollowThePivotAndItsLanding) {
  ManDefaultCtrl2::Settings s;
  s.landZOffset = -0.1f;
  s.airZOffsetRatio = 0.5f;
  const float depth = 0.9f, hover = 0.45f, step = 0.04f;
  const GoalCase cases[] = {
      // A firmly landed pivot pushes back from where it stands; the swing foot leads the mass centre.
      {true, 1.0f, 0, 10, {depth, 0.3f - step, hover, 0.1f + step * 0.5f}},
      // A pivot whose land normal has shrunk goes under the mass centre, offset by landZOffset.
      {true, 0.998f, 1, 11, {depth, 0.05f - 0.1f, hover, 0.1f}},
      {false, 0, 0.999f, 20, {hover, 0.05f + step * 0.5f, depth, -0.2f - step}},
      {false, 1, 0.5f, 21, {hover, 0.05f, depth, 0.1f - 0.1f}},
  };
  for (const GoalCase& c : cases) {
    Plane left{0.8f, 0.3f, 0.05f, c.landL}, right{0.8f, -0.2f, 0.1f, c.landR};
    Goals g;
    EXPECT_EQ(ManDefaultCtrl2::CalcGoals(c.pivotIsL, left, right, depth, hover, step, s, g), c.expectedCase);
    EXPECT_FLOAT_EQ(g.yL, c.expected.yL) << c.expectedCase;
    EXPECT_FLOAT_EQ(g.zL, c.expected.zL) << c.expectedCase;
    EXPECT_FLOAT_EQ(g.yR, c.expected.yR) << c.expectedCase;
    EXPECT_FLOAT_EQ(g.zR, c.expected.zR) << c.expectedCase;
  }
}

TEST(ManDefaultCtrl2Gait, GoalsAreKeptWithinTheLegsReach) {
  const float l = 1.0f;
  struct {
    float y, z, expectedLength;
  } cases[] = {{0.3f, 0.1f, 0.5f}, {0.99f, 0.3f, 0.95f}, {0.6f, 0.3f, std::sqrt(0.45f)}};
  for (auto c : cases) {
    float y = c.y, z = c.z;
    ManDefaultCtrl2::ClampGoal(y, z, l, 0.5f, 0.95f);
    EXPECT_NEAR(std::sqrt(y * y + z * z), c.expectedLength, 1e-5f);
    // Scaled along its own direction.
    EXPECT_NEAR(y * c.z, z * c.y, 1e-6f);
  }
}

TEST(ManDefaultCtrl2Gait, GroundScoreRewardsAFootUnderTheBodyAndAFirmContact) {
  ManDefaultCtrl2::Settings s;
  const float dt = 1;  // k = 1: the score jumps to its target
  Plane under{0.9f, 0.1f, 0.1f, 1};
  EXPECT_FLOAT_EQ(ManDefaultCtrl2::UpdateGroundScore(0, under, 0, s, dt), 1 + s.groundScoreNormalFactor);
  Plane ahead{0.9f, 1.0f, 0.1f, 0};
  EXPECT_FLOAT_EQ(ManDefaultCtrl2::UpdateGroundScore(0, ahead, 0, s, dt), 0.9f / std::sqrt(0.81f + 0.81f));
  // A foot moving away from the ground loses; one pressing into it loses nothing.
  EXPECT_FLOAT_EQ(ManDefaultCtrl2::UpdateGroundScore(0, under, 2, s, dt), 1.5f - 2 * s.groundScoreVelocityFactor);
  EXPECT_FLOAT_EQ(ManDefaultCtrl2::UpdateGroundScore(0, under, -2, s, dt), 1.5f);
}

TEST(ManDefaultCtrl2Gait, EqualScoresMakeTheRightLegThePivot) {
  ManDefaultCtrl2 man;
  man.SetGroundScores(0.7f, 0.7f);
  EXPECT_FALSE(man.ChoosePivot(0.02f));
  man.SetGroundScores(0.71f, 0.7f);
  EXPECT_TRUE(man.ChoosePivot(0.02f));
  EXPECT_TRUE(man.LastGroundedIsL());
}
}  // namespace

namespace {
struct ManDefaultCtrl2BenchTest : ::testing::Test {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
};

// A sideways drag turns the hips' goal about the vertical, to the side dragged to, by tiltZ degrees
// per unit of drag; the forward lean does not change the heading.
TEST_F(ManDefaultCtrl2BenchTest, SidewaysDragTurnsTheHipsGoal) {
  for (float drag : {0.25f, -0.4f}) {
    ManBench::Options o;
    o.manName = "Runner";
    ManBench bench(o);
    auto* man = dynamic_cast<ManDefaultCtrl2*>(bench.GetMan());
    ASSERT_NE(man, nullptr);
    bench.Step(true, {drag, 0});
    Vector3 heading = man->HipsGoal() * Vector3::forward();
    float yaw = std::atan2(heading.x, heading.z) * Mathf::Rad2Deg;
    EXPECT_NEAR(yaw, man->settings.tiltZ * drag, 1e-3f) << drag;
    EXPECT_NEAR(Vector3::Dot(man->LastMoveForward(), Vector3::up()), 0, 1e-5f);
  }
}
}  // namespace
