// Each man of the shop walks on the bench on his own controller: held for four seconds from a
// perturbed start, he goes forwards upright without falling, with no energy reset and no limb flung
// about.
#include <gtest/gtest.h>

#include <string>

#include "engine/Resources.h"
#include "support/game/ManBench.h"

namespace {
struct ShopManWalk : ::testing::TestWithParam<const char*> {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
};
}  // namespace

TEST_P(ShopManWalk, HeldPointerWalksForwardUpright) {
  ManBench::Options o;
  o.manName = GetParam();
  o.seed = 3;
  ManBench bench(o);
  ManBench::Report r = bench.Run(ManBench::Script::Held(), 200);
  EXPECT_FALSE(r.fell);
  EXPECT_TRUE(r.alive);
  EXPECT_GT(r.distanceForward, 1.5f);
  // His hips bob with the stride but never drop into a squat.
  EXPECT_GT(r.minHipsHeightRatio, 0.6f);
  EXPECT_EQ(r.energyResets, 0);
  EXPECT_LT(r.maxBodySpeed, 20);
}

INSTANTIATE_TEST_SUITE_P(Men, ShopManWalk,
                         ::testing::Values("Runner", "Ninja", "Knight", "Robot", "Samurai", "Giant", "Golden"),
                         [](const auto& info) { return std::string(info.param); });
