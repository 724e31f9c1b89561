#include "math/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/Random32.h"

namespace {
// The course's settings, with gradients from a fixed seed so that runs compare.
PerlinNoise MakeNoise(int octaves, int seed = 7) {
  Random32 random(seed);
  return PerlinNoise(0.5f, octaves, 16, 512, [&](float lo, float hi) { return random.Range(lo, hi); });
}
}  // namespace

TEST(PerlinNoise, GridCornersOfEveryOctaveAreZero) {
  PerlinNoise noise = MakeNoise(48);
  EXPECT_EQ(noise.GetValue(0, 0), 0.0f);
  // 32 world units are one cell of the first octave, and a whole number of cells in every later one.
  EXPECT_EQ(noise.GetValue(32, 64), 0.0f);
  EXPECT_EQ(noise.GetValue(-96, 512), 0.0f);
}

TEST(PerlinNoise, RepeatsEveryTableWorldSizeIncludingNegativeCoordinates) {
  PerlinNoise noise = MakeNoise(48);
  // Dyadic coordinates keep the fractions exact, so the periodic copies agree to the bit.
  for (float x : {100.25f, 3.5f, 257.125f}) {
    for (float z : {37.5f, 400.75f}) {
      float v = noise.GetValue(x, z);
      EXPECT_EQ(noise.GetValue(x + 512, z), v);
      EXPECT_EQ(noise.GetValue(x - 512, z), v);
      EXPECT_EQ(noise.GetValue(x, z + 1024), v);
      EXPECT_EQ(noise.GetValue(x - 1024, z - 512), v);
    }
  }
}

TEST(PerlinNoise, StaysInRangeAndVariesWithTheGradientTable) {
  PerlinNoise noise = MakeNoise(8);
  PerlinNoise same = MakeNoise(8);
  PerlinNoise other = MakeNoise(8, 8);
  float largest = 0.0f;
  int differing = 0;
  for (int i = 0; i < 400; ++i) {
    float x = -700.0f + 3.7f * static_cast<float>(i), z = 11.3f * static_cast<float>(i);
    float v = noise.GetValue(x, z);
    EXPECT_EQ(v, same.GetValue(x, z));
    if (v != other.GetValue(x, z)) ++differing;
    largest = std::fmax(largest, std::fabs(v));
  }
  EXPECT_LE(largest, 1.0f);
  EXPECT_GT(largest, 0.05f);
  EXPECT_GT(differing, 390);
}

TEST(PerlinNoise, CoordinatesThatRoundOntoThePeriodStayInsideTheTable) {
  PerlinNoise noise = MakeNoise(4);
  // -1e-9 / 512 + 1 rounds to exactly 1: the cell index would be the table resolution itself.
  EXPECT_EQ(noise.GetValue(-1e-9f, 0), 0.0f);
  EXPECT_EQ(noise.GetValue(0, -1e-9f), 0.0f);
  EXPECT_TRUE(std::isfinite(noise.GetValue(-1e-9f, -3e-10f)));
}

TEST(PerlinNoise, DegenerateSettingsGiveAFlatFieldInsteadOfFaults) {
  EXPECT_EQ(MakeNoise(0).GetValue(10.5f, 3.25f), 0.0f);
  PerlinNoise noTable(0.5f, 4, 0, 512);
  EXPECT_TRUE(std::isfinite(noTable.GetValue(10.5f, 3.25f)));
  PerlinNoise noSize(0.5f, 4, 16, 0);
  EXPECT_EQ(noSize.GetValue(10.5f, 3.25f), 0.0f);
  EXPECT_EQ(MakeNoise(4).GetValue(NAN, 1.0f), MakeNoise(4).GetValue(0.0f, 1.0f));
}
