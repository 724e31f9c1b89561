#include "math/MathUtility.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MathUtility, InteriorAngleFollowsTheLawOfCosinesAndClampsUnreachableTriangles) {
  EXPECT_FLOAT_EQ(MathUtility::CalcInteriorAngle(3, 4, 5), MathUtility::Pi / 2);
  EXPECT_FLOAT_EQ(MathUtility::CalcInteriorAngle(1, 1, 1), MathUtility::Pi / 3);
  // A leg that cannot reach: the cosine -3.5 is clamped, the leg is folded flat the other way.
  EXPECT_EQ(MathUtility::CalcInteriorAngle(1, 1, 3), std::acos(-1.0f));
  EXPECT_EQ(MathUtility::CalcInteriorAngle(1, 1, 0), 0.0f);
  EXPECT_EQ(MathUtility::CalcInteriorAngle(1, 3, 1), 0.0f);  // cosine above 1
}

TEST(MathUtility, NormalizeRadianWrapsByWholeTurnsWithAsymmetricEnds) {
  struct Case {
    float x, expected;
  };
  const float pi = MathUtility::Pi, twoPi = MathUtility::TwoPi;
  for (Case c : {Case{pi, -pi}, Case{-pi, pi}, Case{7.0f, 7.0f - twoPi}, Case{-7.0f, -(7.0f - twoPi)},
                 Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{twoPi, 0.0f}, Case{3 * twoPi + 0.5f, 3 * twoPi + 0.5f - 3 * twoPi}}) {
    EXPECT_FLOAT_EQ(MathUtility::NormalizeRadian(c.x), c.expected) << c.x;
  }
  // Far beyond the 32-bit integer range of turns the result is still a wrapped angle.
  float huge = MathUtility::NormalizeRadian(1e12f);
  EXPECT_GE(huge, -pi);
  EXPECT_LT(huge, pi);
}

TEST(MathUtility, ProjectedAngleIsMeasuredFromXAxisTowardsYAxis) {
  const Vector3 x(1, 0, 0), y(0, 1, 0);
  EXPECT_FLOAT_EQ(MathUtility::CalcProjectedAngle(Vector3(0, 1, 0), x, y), MathUtility::Pi / 2);
  EXPECT_FLOAT_EQ(MathUtility::CalcProjectedAngle(Vector3(1, -1, 5), x, y), -MathUtility::Pi / 4);
  // Straight back lands on the wrapped end: atan2 gives π, which wraps to -π.
  EXPECT_FLOAT_EQ(MathUtility::CalcProjectedAngle(Vector3(-1, 0, 0), x, y), -MathUtility::Pi);
  // Axes are used as given: a longer x axis scales that coordinate.
  EXPECT_FLOAT_EQ(MathUtility::CalcProjectedAngle(Vector3(1, 2, 0), Vector3(2, 0, 0), y), MathUtility::Pi / 4);
}

TEST(MathUtility, CapsuleLengthInCircle) {
  EXPECT_FLOAT_EQ(MathUtility::CalcCapsuleLengthInCircle(5, 1, 0), 10.0f);
  EXPECT_FLOAT_EQ(MathUtility::CalcCapsuleLengthInCircle(5, 1, 3), 2.0f * (std::sqrt(7.0f) + 1.0f));
  EXPECT_TRUE(std::isnan(MathUtility::CalcCapsuleLengthInCircle(5, 1, 4.5f)));
  EXPECT_TRUE(std::isnan(MathUtility::CalcCapsuleLengthInCircle(5, 1, -4.5f)));
}

TEST(MathUtility, IsInFrontOfEdgeCountsTheEdgeLineAsFront) {
  const Vector3 begin(0, 0, 0), end(1, 0, 0), normal(0, 0, 1);
  EXPECT_TRUE(MathUtility::IsInFrontOfEdge(Vector3(0.5f, 1, 0), begin, end, normal));
  EXPECT_FALSE(MathUtility::IsInFrontOfEdge(Vector3(0.5f, -1, 0), begin, end, normal));
  EXPECT_TRUE(MathUtility::IsInFrontOfEdge(Vector3(0.5f, 0, 0), begin, end, normal));
  EXPECT_TRUE(MathUtility::IsInFrontOfEdge(Vector3(5, 0, 3), begin, end, normal));
  // The opposite normal swaps the sides.
  EXPECT_FALSE(MathUtility::IsInFrontOfEdge(Vector3(0.5f, 1, 0), begin, end, -normal));
}

TEST(MathUtility, MoneyGrowthPolynomials) {
  EXPECT_DOUBLE_EQ(MathUtility::ApproxExp2(0.3), 1.345);
  EXPECT_DOUBLE_EQ(MathUtility::ApproxExp3(0.3), 1.3495);
  EXPECT_EQ(MathUtility::ApproxExp2(0.0), 1.0);
  EXPECT_EQ(MathUtility::ApproxExp3(0.0), 1.0);
  EXPECT_EQ(MathUtility::ApproxExp2(2.0), 5.0);
}

TEST(MathUtility, RoundForMoneyKeepsTwoSignificantDigits) {
  struct Case {
    double x, expected;
  };
  for (Case c : {Case{1234, 1200}, Case{99.7, 100}, Case{5.55, 5.6}, Case{0.123, 0.1}, Case{100, 100},
                 Case{250, 250}, Case{0.95, 1}, Case{1e6, 1e6}, Case{-1234, -1200}}) {
    EXPECT_DOUBLE_EQ(MathUtility::RoundForMoney(c.x), c.expected) << c.x;
  }
  // Whole amounts that are already round come back exactly.
  EXPECT_EQ(MathUtility::RoundForMoney(100), 100.0);
  EXPECT_EQ(MathUtility::RoundForMoney(99.7), 100.0);
  EXPECT_EQ(MathUtility::RoundForMoney(0.0), 0.0);
  EXPECT_EQ(MathUtility::RoundForMoney(INFINITY), INFINITY);
  EXPECT_TRUE(std::isnan(MathUtility::RoundForMoney(NAN)));
  // A level's clear reward: 100 × ApproxExp2(inflation × level index), rounded.
  EXPECT_DOUBLE_EQ(MathUtility::RoundForMoney(100 * MathUtility::ApproxExp2(0.3)), 130.0);
}
