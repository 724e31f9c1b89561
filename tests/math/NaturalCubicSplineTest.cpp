/*
 * Checks a smooth curve through timed points whose second derivative is zero at both outer ends.
 * Neighbouring pieces must agree in value, slope and second derivative at the knot they share,
 * which the random course tests knot by knot. A single point or none gives a constant.
 */
#include "math/NaturalCubicSpline.h"

#include <gtest/gtest.h>

#include "math/Random32.h"
#include "math/VectorExpect.h"

TEST(NaturalCubicSpline, PassesThroughItsPointsWithFreeEnds) {
  // On the first piece y = 1.5t − 0.5t³: it reaches 1 at t = 1 with slope 0, and its second
  // derivative −3t is 0 at the free end.
  NaturalCubicSpline arc({Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 0, 0)}, {0, 1, 2});
  ASSERT_EQ(arc.IntervalCount(), 2);
  ExpectNear(arc.Evaluate(1), Vector3(1, 1, 0));
  ExpectNear(arc.Evaluate(2), Vector3(2, 0, 0));
  ExpectNear(arc.Intervals().front().EvaluateSecondDerivative(0), Vector3::zero());
  ExpectNear(arc.Intervals().back().EvaluateSecondDerivative(2), Vector3::zero());
  // The symmetric arc peaks at its middle point.
  ExpectNear(arc.EvaluateDerivative(1), Vector3(1, 0, 0));
}

TEST(NaturalCubicSpline, IsTwiceContinuouslyDifferentiableAcrossKnots) {
  Random32 random(11);
  std::vector<Vector3> points;
  Vector3 p;
  for (int i = 0; i < 12; ++i) {
    points.push_back(p);
    // z grows by at least 5, so the distances, and with them the times, strictly increase. The
    // piece count below relies on no point being dropped.
    p += Vector3(random.Range(-10.0f, 10.0f), random.Range(-2.0f, 2.0f), random.Range(5.0f, 20.0f));
  }
  NaturalCubicSpline course(points, SplineUtility::GenerateTimeArrayByDistance(points, 1));
  const auto& pieces = course.Intervals();
  ASSERT_EQ(pieces.size(), points.size() - 1);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // At t0 only the constant term counts. At t1 the rounding of the whole cubic adds up, hence
    // the wider tolerance there.
    ExpectNear(pieces[i].Evaluate(pieces[i].t0), points[i], 1e-4f);
    ExpectNear(pieces[i].Evaluate(pieces[i].t1), points[i + 1], 1e-3f);
    if (i == 0) continue;
    float knot = pieces[i].t0;
    ExpectNear(pieces[i - 1].EvaluateDerivative(knot), pieces[i].EvaluateDerivative(knot), 1e-3f);
    ExpectNear(pieces[i - 1].EvaluateSecondDerivative(knot), pieces[i].EvaluateSecondDerivative(knot), 1e-3f);
  }
}

TEST(NaturalCubicSpline, TwoPointsMakeAStraightLineAndOnePointAConstant) {
  NaturalCubicSpline line({Vector3(0, 0, 0), Vector3(0, 0, 10)}, {0, 10});
  ExpectNear(line.Evaluate(2.5f), Vector3(0, 0, 2.5f));
  ExpectNear(line.EvaluateDerivative(7), Vector3(0, 0, 1));
  NaturalCubicSpline single({Vector3(4, 5, 6)}, {2});
  EXPECT_EQ(single.IntervalCount(), 1);
  // The time 2 given for the single point is not kept: the curve ends at 0.
  EXPECT_EQ(single.EndTime(), 0.0f);
  ExpectNear(single.Evaluate(3), Vector3(4, 5, 6));
  NaturalCubicSpline empty;
  ExpectNear(empty.Evaluate(3), Vector3::zero());
  ExpectNear(empty.EvaluateDerivative(3), Vector3::zero());
}
