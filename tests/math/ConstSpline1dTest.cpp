/*
 * Tests a step function of time: each value holds from its own time until the next, and times
 * outside the range get the first or last step. With several points the last one only closes the
 * final interval, so 9 is not returned even at time 50.
 */
#include "math/ConstSpline1d.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ConstSpline1d, HoldsEachValueUntilTheNextTimeAndNeverReturnsTheLast) {
  ConstSpline1d steps({5, 7, 9}, {0, 1, 2});
  EXPECT_EQ(steps.IntervalCount(), 2);
  EXPECT_EQ(steps.BeginTime(), 0.0f);
  EXPECT_EQ(steps.EndTime(), 2.0f);
  struct Case {
    float t, value;
  };
  for (Case c : {Case{-1, 5}, Case{0, 5}, Case{0.999f, 5}, Case{1, 7}, Case{1.5f, 7}, Case{2, 7}, Case{50, 7}}) {
    EXPECT_EQ(steps.Evaluate(c.t), c.value) << c.t;
    EXPECT_EQ(steps.EvaluateDerivative(c.t), 0.0f);
  }
}

TEST(ConstSpline1d, DefaultTimesSinglePointAndEmpty) {
  ConstSpline1d byIndex({1, 0, 1});
  // Without given times the points sit at 0, 1 and 2, so 1.5 falls in the second step.
  EXPECT_EQ(byIndex.EndTime(), 2.0f);
  EXPECT_EQ(byIndex.Evaluate(1.5f), 0.0f);

  // One point: a constant piece at time 0, whatever the point's own time.
  ConstSpline1d single({4}, {3});
  EXPECT_EQ(single.IntervalCount(), 1);
  EXPECT_EQ(single.BeginTime(), 0.0f);
  EXPECT_EQ(single.EndTime(), 0.0f);
  EXPECT_EQ(single.Evaluate(-2), 4.0f);
  EXPECT_EQ(single.Evaluate(9), 4.0f);

  ConstSpline1d empty;
  EXPECT_EQ(empty.IntervalCount(), 0);
  EXPECT_EQ(empty.BeginTime(), 0.0f);
  EXPECT_EQ(empty.EndTime(), 0.0f);
  EXPECT_EQ(empty.Evaluate(1), 0.0f);
  EXPECT_EQ(ConstSpline1d({}, {}).IntervalCount(), 0);
}
