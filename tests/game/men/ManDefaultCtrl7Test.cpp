// The walker without thrust: it never pushes the hips, and a thigh on the ground puts both feet
// under the body at stance depth.
#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "engine/physics/Collision.h"
#include "game/ManPart.h"
#include "game/men/ManDefaultCtrl7.h"
#include "support/game/ManBench.h"

namespace {
struct ManDefaultCtrl7Test : ::testing::Test {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
  ManBench::Options Knight() {
    ManBench::Options o;
    o.manName = "Knight";
    o.seed = 4;
    return o;
  }
};

TEST_F(ManDefaultCtrl7Test, NeverThrusts) {
  ManBench bench(Knight());
  ManBench::Report r = bench.Run(ManBench::Script::Held(), 50);
  EXPECT_EQ(r.thrustWeightRatio, 0);
  EXPECT_EQ(bench.GetMan()->LastThrust(), Vector3::zero());
}

TEST_F(ManDefaultCtrl7Test, ThighOnTheGroundPutsBothFeetAtStanceDepth) {
  ManBench bench(Knight());
  auto* man = dynamic_cast<ManDefaultCtrl7*>(bench.GetMan());
  ASSERT_NE(man, nullptr);
  for (int i = 0; i < 20; ++i) bench.Step(true, {});
  float stance = (man->ThighLength() + man->ShinLength()) * man->settings.effectiveLegLengthRatio;
  // Walking, the swing foot hovers above stance depth.
  float between = stance * (1 + man->settings.hoverFootHeightRatio) / 2;
  auto goals = man->LastGoals();
  EXPECT_LT(std::fmin(goals.yL, goals.yR), between);
  man->OnLand(man->thighL->Body(), Collision{}, true, false);
  bench.Step(true, {});
  goals = man->LastGoals();
  EXPECT_GT(goals.yL, between);
  EXPECT_GT(goals.yR, between);
}
}  // namespace
