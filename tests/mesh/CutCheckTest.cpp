#include "mesh/CutCheck.h"

#include <gtest/gtest.h>

// Seeded random shapes and planes over three generations of cuts; cutcheck runs the same check
// for as long as asked.
TEST(CutCheck, RandomPlanesKeepEveryPieceClosedConvexAndVolumeTrue) {
  CutCheck::Result total;
  for (uint32_t seed = 1; seed <= 60; ++seed) total.Add(CutCheck::RunCase(seed));
  for (const auto& m : total.messages) ADD_FAILURE() << m;
  EXPECT_EQ(total.failures, 0);
  EXPECT_EQ(total.cutErrors, 0);
  EXPECT_GT(total.cuts, 60 * 3);
}
