// The jump controller on the bench: always tense while alive, and a press with a foot freshly on
// the ground boosts both legs' gains, which then fade back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Resources.h"
#include "game/men/ManDefaultCtrl5.h"
#include "support/game/ManBench.h"

namespace {
struct ManDefaultCtrl5Test : ::testing::Test {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
  ManBench::Options Ninja() {
    ManBench::Options o;
    o.manName = "Ninja";
    o.seed = 2;
    return o;
  }
};

TEST_F(ManDefaultCtrl5Test, TensesWithoutThePointer) {
  ManBench bench(Ninja());
  for (int i = 0; i < 10; ++i) bench.Step(false, {});
  EXPECT_GT(bench.GetMan()->ForceFactor(), 0);
}

TEST_F(ManDefaultCtrl5Test, PressInTheAirKeepsTheGains) {
  ManBench bench(Ninja());
  auto* man = dynamic_cast<ManDefaultCtrl5*>(bench.GetMan());
  ASSERT_NE(man, nullptr);
  // The first press comes before any contact: both land normals are zero.
  bench.Step(true, {});
  EXPECT_FLOAT_EQ(man->CurrentThighPidSettings().kp, man->settings.thighPid.kp);
  EXPECT_FLOAT_EQ(man->CurrentShinPidSettings().ki, man->settings.shinPid.ki);
}

TEST_F(ManDefaultCtrl5Test, PressOnTheGroundBoostsTheLegsAndTheBoostFades) {
  ManBench bench(Ninja());
  auto* man = dynamic_cast<ManDefaultCtrl5*>(bench.GetMan());
  ASSERT_NE(man, nullptr);
  man->settings.jumpPidMultiplier = 2;
  for (int i = 0; i < 50; ++i) bench.Step(false, {});
  ASSERT_TRUE(man->LandedL() || man->LandedR()) << "he stands on the ground before the press";
  bench.Step(true, {});
  const auto& base = man->settings;
  EXPECT_FLOAT_EQ(man->CurrentThighPidSettings().kp, base.thighPid.kp * 2);
  EXPECT_FLOAT_EQ(man->CurrentShinPidSettings().kp, base.shinPid.kp * 2);
  EXPECT_FLOAT_EQ(man->CurrentShinPidSettings().kd, base.shinPid.kd);
  bench.Step(true, {});
  // One step later the boost has fallen by clamp01(4 · 0.02) of the remaining difference.
  float k = base.jumpPidDecay * ManBench::kStep;
  EXPECT_NEAR(man->CurrentThighPidSettings().kp, base.thighPid.kp * (2 - k), base.thighPid.kp * 1e-5f);
}

// The shop's Ninja as tuned: walking, let go he crouches, and the press that follows throws him
// off the ground, his hips above their standing height and both soles clear for a moment.
TEST_F(ManDefaultCtrl5Test, ThePressAfterACrouchJumps) {
  ManBench bench(Ninja());
  ManTenParts* man = bench.GetWalker();
  const float standing = man->CenterPosition().y;
  float crouch = 9, peak = 0, air = 0, longestAir = 0;
  while (bench.Time() < 4.5f) {
    float t = bench.Time();
    bench.Step(t < 3 || t >= 3.5f, {});
    float h = man->CenterPosition().y / standing;
    if (t >= 3 && t < 3.5f) crouch = std::fmin(crouch, h);
    if (t < 3.5f) continue;
    peak = std::fmax(peak, h);
    bool clear = man->footL->Position().y > 0.05f && man->footR->Position().y > 0.05f;
    air = clear ? air + ManBench::kStep : 0;
    longestAir = std::fmax(longestAir, air);
  }
  EXPECT_LT(crouch, 0.85f);
  EXPECT_GT(peak, 1.05f);
  EXPECT_GE(longestAir, 0.2f);
}
}  // namespace
