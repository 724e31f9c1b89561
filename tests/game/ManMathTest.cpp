// The man's pure mathematics: the Newton hip solver, the capsule loop and its measured phase, the
// phase scheduling table, the death table and the fall rule.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Enemy.h"
#include "game/men/ManDefault.h"
#include "math/MathUtility.h"

namespace {
constexpr float kPi = MathUtility::Pi;
}

TEST(ManHipSolverTest, DerivativeMatchesFiniteDifference) {
  float a = 0.45f, b = 0.5f, s = -0.6f, y = 0.8f, z = 0.2f;
  for (float t : {-2.0f, -0.5f, 0.0f, 0.7f, 2.5f}) {
    double h = 1e-3;
    double numeric = (Man::CalcHipsAngleF(a, b, t + h, s, y, z) - Man::CalcHipsAngleF(a, b, t - h, s, y, z)) / (2 * h);
    EXPECT_NEAR(Man::CalcHipsAngleFPrime(a, b, t, s, y, z), numeric, 2e-3) << t;
  }
}

TEST(ManHipSolverTest, ReachableGoalIsSolvedAtFirstConvergingStart) {
  float a = 0.45f, b = 0.525f;
  // A goal with a known answer: hip angle 0.3, knee -0.5.
  float t = 0.3f, s = -0.5f;
  float y = a * std::cos(t) + b * std::cos(t + s), z = a * std::sin(t) + b * std::sin(t + s);
  float solved = Man::CalcHipsAngle(0, s, a, b, y, z);
  EXPECT_LT(Man::CalcHipsAngleF(a, b, solved, s, y, z), 1e-6f);
  // It is the result of the first start value (from -π upwards) that converges, not a later one.
  float expected = 0;
  for (int i = 0; i <= 8; ++i) {
    float ti, err;
    Man::CalcHipsAngleNewton(ti, err, a, b, s, y, z, (i / 4.0f - 1) * kPi, 1e-6f, 12);
    if (err < 1e-6f) {
      expected = ti;
      break;
    }
  }
  EXPECT_EQ(solved, expected);
  // The caller's offset is added.
  EXPECT_FLOAT_EQ(Man::CalcHipsAngle(0.25f, s, a, b, y, z), solved + 0.25f);
}

TEST(ManHipSolverTest, UnreachableGoalGivesSmallestResidualAndNoNaN) {
  float a = 0.45f, b = 0.525f;
  // Far beyond reach straight ahead and down: the leg points at it, stretched.
  float t = Man::CalcHipsAngle(0, 0, a, b, 3, 3);
  EXPECT_TRUE(std::isfinite(t));
  EXPECT_NEAR(t, kPi / 4, 0.05f);
  // A goal at the hip joint itself gives a flat residual; the answer stays a number in range.
  float at0 = Man::CalcHipsAngle(0, -1, a, b, 0, 0);
  EXPECT_TRUE(std::isfinite(at0));
  EXPECT_LE(std::fabs(at0), kPi);
}

TEST(ManHipSolverTest, NewtonStopsOnNoImprovementKeepingLastAngle) {
  float t, err;
  Man::CalcHipsAngleNewton(t, err, 0.45f, 0.5f, 0, 0.95f, 0, 0.4f, 1e-6f, 0);
  EXPECT_EQ(t, 0.4f);  // no iteration allowed
  EXPECT_FLOAT_EQ(err, Man::CalcHipsAngleF(0.45f, 0.5f, 0.4f, 0, 0.95f, 0));
}

TEST(ManDefaultGaitTest, CapsulePointsFollowTheLoop) {
  float r = 0.2f, height = 1.0f, yc = 0.7f;
  float h = height - 2 * r, p = 2 * kPi * r + 2 * h;
  struct Case {
    float cycle, y, z;
  } cases[] = {
      {0, yc + r, 0},                 // middle of the bottom run
      {0.25f, yc, -h / 2 - r},        // rearmost point
      {-0.25f, yc, h / 2 + r},        // frontmost point
      {0.5f, yc - r, 0},              // middle of the top run
      {-0.5f, yc - r, 0},
      {(h / 4) / p, yc + r, -h / 4},  // on the bottom, behind the middle
      {-(h / 4) / p, yc + r, h / 4},  // on the bottom, in front
  };
  for (auto c : cases) {
    float y, z;
    ManDefault::CalcPointOnCapsule(y, z, c.cycle, r, height, yc);
    EXPECT_NEAR(y, c.y, 1e-5f) << c.cycle;
    EXPECT_NEAR(z, c.z, 1e-5f) << c.cycle;
  }
}

TEST(ManDefaultGaitTest, MeasuredCycleInvertsTheLoop) {
  float r = 0.15f, height = 0.9f, yc = 0.75f;
  Vector3 anchor(0.3f, 1.0f, 2.0f);
  for (float c = -0.49f; c < 0.5f; c += 0.07f) {
    float y, z;
    ManDefault::CalcPointOnCapsule(y, z, c, r, height, yc);
    // Leg plane: down is world -y, forward world +z.
    Vector3 foot = anchor + Vector3(0, -y, z);
    EXPECT_NEAR(ManDefault::CalcCycle(anchor, foot, Vector3::down(), Vector3::forward(), r, height, yc), c, 1e-4f) << c;
    // A man heading along +x measures the same phases.
    Vector3 footX = anchor + Vector3(z, -y, 0);
    EXPECT_NEAR(ManDefault::CalcCycle(anchor, footX, Vector3::down(), Vector3::right(), r, height, yc), c, 1e-4f) << c;
  }
}

TEST(ManDefaultGaitTest, SchedulingTable) {
  float f = 0.125f, g = 7;
  struct Case {
    bool l, r;
    float d;
    bool stance;
    float mL, mR;
  } cases[] = {
      {true, true, 0.1f, false, -g, g},    {true, true, -0.1f, false, g, -g},  {true, true, 0.3f, false, 1, 1},
      {true, true, 0, false, 1, 1},        {true, false, 0.1f, false, 1, g},   {true, false, -0.1f, false, 1, -g},
      {true, false, 0.3f, false, 1, g},    {false, true, 0.1f, false, -g, 1},  {false, true, -0.1f, false, g, 1},
      {false, true, 0.3f, false, g, 1},    {false, false, 0.1f, false, -g, 1}, {false, false, -0.1f, true, 0, -g},
      {false, false, 0.3f, true, 0, 0},    {false, false, 0.3f, false, 1, 1},  {false, false, 0.1f, true, -g, 0},
  };
  for (auto c : cases) {
    float mL, mR;
    ManDefault::SchedulePhases(c.l, c.r, c.d, f, c.stance, mL, mR);
    EXPECT_FLOAT_EQ(mL, c.mL) << c.l << c.r << " " << c.d;
    EXPECT_FLOAT_EQ(mR, c.mR) << c.l << c.r << " " << c.d;
  }
}

TEST(ManDefaultGaitTest, GoalCycleLeadsOnlyWhenTheFootLags) {
  // Lacking speed: ahead by the missing speed times the step.
  EXPECT_FLOAT_EQ(ManDefault::NextGoalCycle(0.1f, 1, 2, 0.5f, 0.02f), 0.1f + 1.5f * 0.02f);
  // Already fast enough, or held (multiplier 0 in the air): the measured phase itself.
  EXPECT_FLOAT_EQ(ManDefault::NextGoalCycle(0.1f, 1, 2, 3, 0.02f), 0.1f);
  EXPECT_FLOAT_EQ(ManDefault::NextGoalCycle(0.1f, 0, 2, 0.2f, 0.02f), 0.1f);
  // A negative smoothed speed still pulls a held foot forward.
  EXPECT_FLOAT_EQ(ManDefault::NextGoalCycle(0.1f, 0, 2, -1, 0.02f), 0.12f);
  // Wraps into [-0.5, 0.5).
  EXPECT_NEAR(ManDefault::NextGoalCycle(0.49f, 1, 2, 0, 0.02f), -0.47f, 1e-6f);
  EXPECT_FLOAT_EQ(ManDefault::WrapCycle(0.7f), 0.7f - 1);
  EXPECT_FLOAT_EQ(ManDefault::WrapCycle(-0.7f), -0.7f + 1);
}

TEST(ManDefaultTest, FallRule) {
  struct Case {
    float y, goal;
    bool fallen;
  } cases[] = {{-11, 0, true}, {-11, -20, false}, {-41, -100, true}, {-9, 5, false}};
  for (auto c : cases) EXPECT_EQ(ManDefault::HasFallen(c.y, 0, c.goal), c.fallen) << c.y << " " << c.goal;
}

TEST(ManDeathTest, EffectTable) {
  using C = Man::CauseOfDeath;
  using V = IManLevel::Vibration;
  struct Case {
    C cause;
    bool player;
    Man::Se se;
    V vibration;
    bool crashed;
  } cases[] = {
      {C::Crash, true, Man::Se::Crash, V::Strong, true},      {C::Crash, false, Man::Se::Crash, V::None, true},
      {C::MyBlade, false, Man::Se::Break, V::Strong, true},   {C::OtherBlade, true, Man::Se::Break, V::Strong, true},
      {C::OtherBlade, false, Man::Se::Break, V::None, true},  {C::Fall, true, Man::Se::Fall, V::None, false},
  };
  for (auto c : cases) {
    Man::DeathEffect e = Man::CalcDeathEffect(c.cause, c.player);
    EXPECT_EQ(e.se, c.se);
    EXPECT_EQ(e.vibration, c.vibration);
    EXPECT_EQ(e.crashed, c.crashed);
  }
}

TEST(EnemyTest, TiltMultiplierFromLeadOverPlayer) {
  EXPECT_FLOAT_EQ(Enemy::CalcTiltMultiplier(Vector3::forward(), Vector3(3, 1, 0), 0.5f), 1);
  EXPECT_FLOAT_EQ(Enemy::CalcTiltMultiplier(Vector3::forward(), Vector3(0, 0, 1), 0.5f), std::exp(-0.5f));
  EXPECT_GT(Enemy::CalcTiltMultiplier(Vector3::forward(), Vector3(0, 0, -1), 0.5f), 1);
}

TEST(ManDefaultTest, CycleSpeedTakesTheSineOfTheLeanAngle) {
  ManDefault man;
  man.settings.baseCycleSpeed = 2;
  man.settings.tiltCycleSpeedFactor = 1;
  EXPECT_FLOAT_EQ(man.CalcCycleSpeed(0), 2);
  EXPECT_NEAR(man.CalcCycleSpeed(30), 3, 1e-5f);
  EXPECT_NEAR(man.CalcCycleSpeed(90), 4, 1e-5f);
}
