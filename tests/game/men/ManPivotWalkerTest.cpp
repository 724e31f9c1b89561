// The pivot-gait walkers' shared rules: the rival's tilt multiplier, the lean share that scales the
// leg gains, the pivot's hysteresis, the foot goals' length bounds and the forearms' offset slide.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Mathf.h"
#include "game/men/ManPivotWalker.h"

TEST(ManPivotWalkerTest, TiltMultiplierIsClampedToZeroToOne) {
  struct Case {
    float multiplier, expected;
  } cases[] = {{1, 12}, {2, 12}, {0.5f, 7}, {0, 2}, {-1, 2}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ManPivotWalker::ApplyTiltMultiplier(12, 2, c.multiplier), c.expected) << c.multiplier;
}

TEST(ManPivotWalkerTest, LeanShareIsTheSineRatioOfTheLeanToTheLargestLean) {
  EXPECT_NEAR(ManPivotWalker::LeanShare(7.5f * Mathf::Deg2Rad, 15), 0.504f, 1e-3f);
  EXPECT_FLOAT_EQ(ManPivotWalker::LeanShare(0, 15), 0);
  EXPECT_NEAR(ManPivotWalker::LeanShare(15 * Mathf::Deg2Rad, 15), 1, 1e-6f);
  // Signed: a backward lean gives a negative share.
  EXPECT_LT(ManPivotWalker::LeanShare(-5 * Mathf::Deg2Rad, 15), 0);
}

TEST(ManPivotWalkerTest, PivotChangesOnlyWhenTheOtherFootStandsBetterByMoreThanTheThreshold) {
  struct Case {
    bool pivotIsL;
    float standL, standR, threshold;
    bool expected;
  } cases[] = {
      {true, 0.5f, 0.5f, 0, true},     // equal keeps
      {false, 0.5f, 0.5f, 0, false},   // equal keeps
      {true, 0.5f, 0.55f, 0.1f, true},  // within the threshold keeps
      {true, 0.5f, 0.65f, 0.1f, false},  // beyond it hands over
      {false, 0.51f, 0.5f, 0, true},   // with no threshold any strictly better foot takes over
  };
  for (const Case& c : cases)
    EXPECT_EQ(ManPivotWalker::ChoosePivot(c.pivotIsL, c.standL, c.standR, c.threshold), c.expected)
        << c.standL << " " << c.standR << " " << c.threshold;
}

TEST(ManPivotWalkerTest, FootGoalsAreScaledAlongTheirDirectionIntoTheLengthBounds) {
  struct Case {
    float y, z, length;
  } cases[] = {{0.3f, 0.4f, 0.5f}, {0.9f, 1.2f, 0.8f}, {0.1f, 0, 0.4f}, {0.6f, -0.1f, 0.60827625f}};
  for (const Case& c : cases) {
    float y = c.y, z = c.z;
    ManPivotWalker::ClampGoalLength(y, z, 0.4f, 0.8f);
    EXPECT_NEAR(std::sqrt(y * y + z * z), c.length, 1e-5f) << c.y << " " << c.z;
    // The direction stays.
    EXPECT_NEAR(y * c.z - z * c.y, 0, 1e-6f);
  }
  // A goal of no length has no direction: straight down at the shortest length.
  float y = 0, z = 0;
  ManPivotWalker::ClampGoalLength(y, z, 0.4f, 0.8f);
  EXPECT_FLOAT_EQ(y, 0.4f);
  EXPECT_FLOAT_EQ(z, 0);
}

TEST(ManPivotWalkerTest, ForearmOffsetSlidesWithTheLeanAndRunsPastTheBase) {
  Vector3 o0(0.5f, 0.4f, -0.1f), o1(0.3f, 0.8f, 0.1f);
  EXPECT_EQ(ManPivotWalker::ForearmOffset(10, 10, 20, o0, o1), o0);
  EXPECT_EQ(ManPivotWalker::ForearmOffset(20, 10, 20, o0, o1), o1);
  // Below the base lean the slide is not clamped.
  Vector3 below = ManPivotWalker::ForearmOffset(0, 10, 20, o0, o1);
  EXPECT_NEAR(below.y, 0, 1e-6f);
  // No room above the base lean: the base offset whatever the lean.
  EXPECT_EQ(ManPivotWalker::ForearmOffset(30, 20, 20, o0, o1), o0);
}
