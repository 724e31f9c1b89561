// The shop's men on their own walking controllers: each walks forward under a held finger on the
// bench without falling.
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
  EXPECT_GT(r.distanceForward, 2.0f);
  EXPECT_GT(r.minHipsHeightRatio, 0.5f);
  EXPECT_EQ(r.energyResets, 0);
  EXPECT_LT(r.maxBodySpeed, 20);
}

INSTANTIATE_TEST_SUITE_P(Men, ShopManWalk, ::testing::Values("Robot", "Samurai"),
                         [](const auto& info) { return std::string(info.param); });
