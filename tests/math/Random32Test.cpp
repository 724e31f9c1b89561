#include "math/Random32.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Random32, SeedOneGivesTheXorshiftSequence) {
  Random32 random(1);
  EXPECT_EQ(random.NextRaw(), 1u);
  EXPECT_EQ(random.NextRaw(), 270369u);
  EXPECT_EQ(random.NextRaw(), 67634689u);
  // The first draw reads the state 1, so the unit value is exactly 0.
  EXPECT_EQ(Random32(1).Value(), 0.0f);
  // A negative seed is reinterpreted as unsigned.
  EXPECT_EQ(Random32(-1).NextRaw(), 0xFFFFFFFFu);
}

TEST(Random32, DrawsAreDerivedFromTheStateBeforeEachStep) {
  Random32 random(1);
  EXPECT_EQ(random.Next(10), 1);          // 1 % 10
  EXPECT_EQ(random.Next(10), 9);          // 270369 % 10
  EXPECT_EQ(random.Range(100, 110), 109); // 67634689 % 10 + 100
  EXPECT_EQ(Random32(1).Range(-3.0f, 5.0f), -3.0f);
  EXPECT_EQ(Random32(1).Next(7.0f), 0.0f);
  // u = 0xFFFFFFFF: u − 1 rounds to 2^32 as a float, so the top of the range is reached.
  EXPECT_EQ(Random32(-1).Value(), 1.0f);
  EXPECT_EQ(Random32(-1).Range(2.0f, 4.0f), 4.0f);
}

TEST(Random32, InsideUnitCircleUsesTwoDrawsForAngleAndRadius) {
  Random32 first(1);
  Vector2 p = first.InsideUnitCircle();
  // Angle from the state 1 is 0; the radius comes from the second draw, 270369.
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(p.x, std::sqrt(270368.0f * 2.3283064e-10f));
  EXPECT_EQ(first.NextRaw(), 67634689u);

  Random32 random(99);
  for (int i = 0; i < 1000; ++i) EXPECT_LE(random.InsideUnitCircle().SqrMagnitude(), 1.0f + 1e-6f);
}

TEST(Random32, SameSeedSameSequenceAndRangesHoldTheirBounds) {
  Random32 a(20240601), b(20240601);
  for (int i = 0; i < 200; ++i) {
    int n = a.Range(-5, 5);
    EXPECT_EQ(n, b.Range(-5, 5));
    EXPECT_GE(n, -5);
    EXPECT_LT(n, 5);
    float f = a.Range(-2.0f, 3.0f);
    EXPECT_EQ(f, b.Range(-2.0f, 3.0f));
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
    float v = a.Value();
    EXPECT_EQ(v, b.Value());
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST(Random32, EmptyRangesAndClockSeedAreSafe) {
  Random32 random(5);
  EXPECT_EQ(random.Range(3, 3), 3);
  EXPECT_EQ(random.Next(0), 0);
  // Seed 0 takes the clock with bit 0 set: never the stuck state 0.
  Random32 clock(0);
  uint32_t first = clock.NextRaw();
  EXPECT_EQ(first & 1u, 1u);
  EXPECT_NE(clock.NextRaw(), 0u);
}
