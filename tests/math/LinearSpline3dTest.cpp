/*
 * Checks a curve of straight pieces through timed points. Points whose time does not rise above
 * the last kept one are dropped and the remaining neighbours are joined, so there can be fewer
 * pieces than the point count suggests. Evaluation picks a piece by time and extends the first and
 * last pieces beyond the ends.
 */
#include "math/LinearSpline3d.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "math/VectorExpect.h"

TEST(LinearSpline3d, InterpolatesLinearlyAndExtendsItsEndPieces) {
  LinearSpline3d line({Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 4, 0)}, {0, 1, 3});
  EXPECT_EQ(line.IntervalCount(), 2);
  EXPECT_EQ(line.EndTime(), 3.0f);
  ExpectNear(line.Evaluate(0.5f), Vector3(1, 0, 0));
  ExpectNear(line.Evaluate(2), Vector3(2, 2, 0));
  ExpectNear(line.EvaluateDerivative(2), Vector3(0, 2, 0));
  // The first piece moves 2 in x per time unit, so one unit before the start gives −2.
  ExpectNear(line.Evaluate(-1), Vector3(-2, 0, 0));
  ExpectNear(line.Evaluate(4), Vector3(2, 6, 0));
}

TEST(LinearSpline3d, DropsPointsWhoseTimeDoesNotIncrease) {
  // Times (0, 1, 1, 2): the third point is dropped, so the curve runs straight from the second to the fourth.
  LinearSpline3d line({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(50, 50, 50), Vector3(3, 0, 0)}, {0, 1, 1, 2});
  EXPECT_EQ(line.IntervalCount(), 2);
  ExpectNear(line.Evaluate(1.5f), Vector3(2, 0, 0));
  // A time that goes back does not create a backwards piece.
  LinearSpline3d back({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(9, 9, 9), Vector3(2, 0, 0), Vector3(3, 0, 0)},
                      {0, 2, 1, 1.5f, 3});
  // 1 and 1.5 both lie below the kept time 2, so the times 0, 2 and 3 remain.
  ASSERT_EQ(back.IntervalCount(), 2);
  for (const auto& piece : back.Intervals()) EXPECT_LT(piece.t0, piece.t1);
  EXPECT_THROW(LinearSpline3d({Vector3(), Vector3()}, {0}), std::invalid_argument);
}

TEST(LinearSpline3d, SinglePointAndDefaultTimes) {
  LinearSpline3d single({Vector3(1, 2, 3)});
  EXPECT_EQ(single.IntervalCount(), 1);
  ExpectNear(single.Evaluate(7), Vector3(1, 2, 3));
  ExpectNear(single.EvaluateDerivative(7), Vector3::zero());
  // Without times, the index of a point is its time.
  LinearSpline3d byIndex({Vector3(0, 0, 0), Vector3(0, 3, 0)});
  EXPECT_EQ(byIndex.EndTime(), 1.0f);
  ExpectNear(byIndex.EvaluateDerivative(0.2f), Vector3(0, 3, 0));
}
