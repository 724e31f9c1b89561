// Each man of the shop walks on the bench on his own controller: held for four seconds from a
// perturbed start, he goes forwards upright without falling, with no energy reset and no limb flung
// about; dragged fully up he walks clearly farther than held, dragged fully down less far.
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

TEST_P(ShopManWalk, FullDragUpWalksFartherAndDownLessFar) {
  auto walk = [&](float dragUp) {
    ManBench::Options o;
    o.manName = GetParam();
    o.seed = 3;
    ManBench bench(o);
    return bench.Run({{{0, true, {0, dragUp}}}}, 500);
  };
  ManBench::Report held = walk(0), up = walk(1), down = walk(-1);
  EXPECT_FALSE(up.fell);
  EXPECT_FALSE(down.fell);
  EXPECT_GT(up.distanceForward, 1.15f * held.distanceForward) << "held " << held.distanceForward;
  EXPECT_LT(down.distanceForward, held.distanceForward);
}

INSTANTIATE_TEST_SUITE_P(Men, ShopManWalk,
                         ::testing::Values("Runner", "Ninja", "Knight", "Robot", "Samurai", "Giant", "Golden"),
                         [](const auto& info) { return std::string(info.param); });
