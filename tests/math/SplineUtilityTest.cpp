/*
 * Checks the helpers that the spline classes build on: filtering points, deriving times, finding
 * the interval for a time, sampling a curve, and bounding or measuring distances. Some are called
 * directly, while sampling and dumping are reached through spline objects. Interval lookup and
 * sampling treat a knot differently: lookup gives it to the later interval, sampling to the one
 * that ends there.
 */
#include "math/SplineUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "math/ConstSpline1d.h"
#include "math/LinearSpline3d.h"
#include "math/Random32.h"
#include "math/VectorExpect.h"

namespace {
// Builds intervals for lookup tests, where just the time bounds matter, so the values are 0. n
// increasing times give n − 1 intervals.
std::vector<LinearSplineInterval1d> StepIntervals(const std::vector<float>& times) {
  return ConstSpline1d(std::vector<float>(times.size(), 0.0f), times).Intervals();
}
}  // namespace

TEST(SplineUtility, FindIntervalClampsToTheEndsAndSplitsAtInteriorTimes) {
  auto intervals = StepIntervals({0, 1, 2, 3, 4});
  struct Case {
    float t;
    int index;
  };
  // Times before the start or after the end clamp to the first or last interval. 3 is an interior
  // knot and opens interval 3, while 4 is the end of the curve and stays in it.
  for (Case c : {Case{-1, 0}, Case{0, 0}, Case{0.5f, 0}, Case{1, 1}, Case{2.999f, 2}, Case{3, 3}, Case{4, 3},
                 Case{100, 3}}) {
    EXPECT_EQ(SplineUtility::FindInterval(intervals, c.t), c.index) << c.t;
  }
  // No particular interval is right for NaN; the index just has to be usable on the array.
  int nan = SplineUtility::FindInterval(intervals, NAN);
  EXPECT_GE(nan, 0);
  EXPECT_LE(nan, 3);
  // −1 reports that there is no interval at all, so a caller has to check it before indexing.
  EXPECT_EQ(SplineUtility::FindInterval(std::vector<LinearSplineInterval1d>(), 1.0f), -1);
  EXPECT_EQ(SplineUtility::FindInterval(StepIntervals({0, 1}), 0.5f), 0);
}

TEST(SplineUtility, FindIntervalAgreesWithALinearScanOnUnevenTimes) {
  Random32 random(3);
  // The counts give 1, 2, 3, 6, 63 and 100 intervals, so a search that halves its range meets even
  // and odd sizes.
  for (int count : {2, 3, 4, 7, 64, 101}) {
    std::vector<float> times{0};
    for (int i = 1; i < count; ++i) times.push_back(times.back() + random.Range(0.01f, 5.0f));
    auto intervals = StepIntervals(times);
    for (int q = 0; q < 300; ++q) {
      // Queries include the knots themselves, where the later interval must win.
      float t = q % 3 == 0 ? times[random.Next(count)] : random.Range(-1.0f, times.back() + 1.0f);
      // The reference answer: step on while t has reached the end of the current interval, and
      // stop at the last one. The >= is what hands a knot to the later interval.
      int expected = 0;
      while (expected + 1 < static_cast<int>(intervals.size()) && t >= intervals[expected].t1) ++expected;
      ASSERT_EQ(SplineUtility::FindInterval(intervals, t), expected) << "count " << count << " t " << t;
    }
  }
}

TEST(SplineUtility, SamplingStartsAtTimeZeroAndStopsAtTheEnd) {
  LinearSpline3d line({Vector3(0, 0, 0), Vector3(0, 0, 12)}, {0, 1.2f});
  std::vector<Vector3> samples{Vector3(9, 9, 9)};
  line.Evaluate(samples, 0.5f);
  // Samples fall at 0, 0.5 and 1; 1.5 would pass the end at 1.2. The old entry in the vector must
  // be gone.
  ASSERT_EQ(samples.size(), 3u);
  ExpectNear(samples[0], Vector3(0, 0, 0));
  ExpectNear(samples[1], Vector3(0, 0, 5));
  ExpectNear(samples[2], Vector3(0, 0, 10));

  // A curve that begins later is still sampled from 0, its first piece extended backwards.
  LinearSpline3d late({Vector3(0, 0, 2), Vector3(0, 0, 3)}, {2, 3});
  late.Evaluate(samples, 1.0f);
  // Times 0, 1, 2 and 3: a sample that lands exactly on the end is included.
  ASSERT_EQ(samples.size(), 4u);
  ExpectNear(samples[0], Vector3(0, 0, 0));
  ExpectNear(samples[3], Vector3(0, 0, 3));

  // Sampling walks forward through the pieces; a sample on a knot still belongs to the piece that ends there.
  ConstSpline1d steps({5, 7, 9, 11}, {0, 1, 2, 3});
  std::vector<float> values;
  steps.Evaluate(values, 0.5f);
  // The samples at 1, 2 and 3 still show 5, 7 and 9. The last value 11 does not appear, because a
  // constant piece holds the value of its first point.
  EXPECT_EQ(values, (std::vector<float>{5, 5, 5, 7, 7, 9, 9}));

  LinearSpline3d empty;
  empty.Evaluate(samples, 1.0f);
  EXPECT_TRUE(samples.empty());
}

TEST(SplineUtility, SamplingRejectsSteps) {
  LinearSpline3d line({Vector3(0, 0, 0), Vector3(0, 0, 1)});
  std::vector<Vector3> samples;
  // A step of 0 or below would never reach the end. NaN needs its own case, since a test for step
  // <= 0 is false for it.
  for (float step : {0.0f, -1.0f, NAN}) {
    try {
      line.Evaluate(samples, step);
      ADD_FAILURE() << "no error for step " << step;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "stepT must > 0.");
    }
  }
}

TEST(SplineUtility, GenerateTimeArrayByDistanceIsTheScaledPolylineLength) {
  // The legs are 5 and 1 long; scaled by 2 and summed they give 0, 10 and 12.
  EXPECT_EQ(SplineUtility::GenerateTimeArrayByDistance({Vector3(0, 0, 0), Vector3(3, 4, 0), Vector3(3, 4, 1)}, 2),
            (std::vector<float>{0, 10, 12}));
  EXPECT_TRUE(SplineUtility::GenerateTimeArrayByDistance({}, 1).empty());
  EXPECT_EQ(SplineUtility::GenerateTimeArrayByDistance({Vector3(1, 2, 3)}, 1), std::vector<float>{0});
}

TEST(SplineUtility, FindNearestToLineSegmentClampsToTheEnds) {
  struct Case {
    Vector3 point;
    float s, sqDistance;
  };
  const Vector3 begin(1, 0, 0), vector(2, 0, 0);
  // The result is the fraction s along the vector. For (5, 1, 0) the projection gives s = 2, which
  // is cut to 1, and from the end (3, 0, 0) the squared distance is 4 + 1 = 5.
  for (Case c : {Case{Vector3(5, 1, 0), 1, 5}, Case{Vector3(-1, 0, 2), 0, 8}, Case{Vector3(2, 3, 0), 0.5f, 9},
                 Case{Vector3(1.5f, 0, 0), 0.25f, 0}}) {
    float sq = -1;
    EXPECT_FLOAT_EQ(SplineUtility::FindNearestToLineSegment(sq, begin, vector, c.point), c.s);
    EXPECT_NEAR(sq, c.sqDistance, 1e-5f);
  }
  // A segment of zero length is its begin point.
  float sq = -1;
  // The projection divides by the squared length, which is 0 here, so this case needs an answer of
  // its own.
  EXPECT_EQ(SplineUtility::FindNearestToLineSegment(sq, begin, Vector3::zero(), Vector3(1, 2, 0)), 0.0f);
  EXPECT_FLOAT_EQ(sq, 4);
}

TEST(SplineUtility, CubicBoundsIncludeTurningPointsInsideTheInterval) {
  struct Case {
    float a3, a2, a1, a0, t0, t1;
    float center, extent;
  };
  // The polynomials run in τ from the start of the interval, so [5, 7] means τ from 0 to 2. Center
  // and extent are the middle and half width of the value range: −2 to 18 gives 8 and 10.
  for (Case c : {// −τ² + 2τ on [0, 2]: the top 1 at τ = 1.
                 Case{0, -1, 2, 0, 5, 7, 0.5f, 0.5f},
                 // τ³ − 3τ on [0, 3]: the dip −2 at τ = 1, 18 at the end.
                 Case{1, 0, -3, 0, 0, 3, 8, 10},
                 // The same on [0, 1): the turning point at the end is left to the end value.
                 Case{1, 0, -3, 0, 0, 1, -1, 1},
                 // A straight line and a constant.
                 Case{0, 0, 2, 1, 0, 3, 4, 3}, Case{0, 0, 0, 4, 0, 1, 4, 0}}) {
    float center = -99, extent = -99;
    SplineUtility::CalcCubicBounds(center, extent, c.a3, c.a2, c.a1, c.a0, c.t0, c.t1);
    EXPECT_FLOAT_EQ(center, c.center);
    EXPECT_FLOAT_EQ(extent, c.extent);
  }
}

TEST(SplineUtility, MinimumSqDistanceToBoxes) {
  EXPECT_EQ(SplineUtility::MinimumSqDistance1d(2, 1, 2.5f), 0.0f);
  // The box spans 1 to 3, so −1 lies 2 below it and the square is 4.
  EXPECT_EQ(SplineUtility::MinimumSqDistance1d(2, 1, -1), 4.0f);
  const Vector3 center(0, 0, 0), extent(1, 2, 3);
  EXPECT_EQ(SplineUtility::MinimumSqDistance3d(center, extent, Vector3(0.5f, -2, 3)), 0.0f);
  EXPECT_EQ(SplineUtility::MinimumSqDistance3d(center, extent, Vector3(3, 0, 0)), 4.0f);
  // The axes overshoot by 1, 2 and 2, and their squares add up.
  EXPECT_EQ(SplineUtility::MinimumSqDistance3d(center, extent, Vector3(-2, 4, 5)), 1.0f + 4.0f + 4.0f);
}

TEST(SplineUtility, EvaluateMaxErrorLooksAtInteriorPointsOnly) {
  LinearSplineInterval3d line(Vector3(1, 0, 0), Vector3::zero(), 0, 4);
  std::vector<Vector3> points = {Vector3(9, 0, 0), Vector3(1, 0, 0), Vector3(2, 0.5f, 0), Vector3(3, 0, 0),
                                 Vector3(9, 0, 0)};
  // The point at index i is compared at time i. Indices 0 and 4 are far off the line but are the
  // ends of the range, so the 0.5 at index 2 is the largest error. The result is a distance, not
  // its square.
  EXPECT_FLOAT_EQ(SplineUtility::EvaluateMaxError(line, points, 0, 4), 0.5f);
  // No index lies strictly between 2 and 3, so there is nothing to measure.
  EXPECT_EQ(SplineUtility::EvaluateMaxError(line, points, 2, 3), 0.0f);
  // An end beyond the points is cut back to them.
  EXPECT_FLOAT_EQ(SplineUtility::EvaluateMaxError(line, points, 2, 40), 5.0f);

  LinearSplineInterval1d step(0, 2, 0, 4);
  // The piece is the constant 2. The interior values miss it by 1, 0 and 2.5.
  EXPECT_FLOAT_EQ(SplineUtility::EvaluateMaxError(step, std::vector<float>{0, 1, 2, 4.5f}, 0, 4), 2.5f);
}

TEST(SplineUtility, FilterPointsKeepsStrictlyIncreasingFiniteTimes) {
  std::vector<int> points;
  std::vector<float> times;
  SplineUtility::FilterPoints<int>({10, 11, 12, 13}, {0, 1, 1, 2}, points, times);
  EXPECT_EQ(points, (std::vector<int>{10, 11, 13}));
  EXPECT_EQ(times, (std::vector<float>{0, 1, 2}));
  // A time that goes back is dropped, and so is a later one that only exceeds its dropped predecessor.
  SplineUtility::FilterPoints<int>({10, 11, 12, 13, 14}, {0, 2, 1, 1.5f, 3}, points, times);
  // 1.5 is compared with the kept time 2, not with the dropped 1.
  EXPECT_EQ(points, (std::vector<int>{10, 11, 14}));
  // If the NaN were kept as the last time, no later time would compare greater than it and the
  // rest would be lost.
  SplineUtility::FilterPoints<int>({10, 11, 12}, {NAN, 1, INFINITY}, points, times);
  EXPECT_EQ(points, (std::vector<int>{11}));
  EXPECT_THROW(SplineUtility::FilterPoints<int>({1, 2}, {0}, points, times), std::invalid_argument);
}

TEST(SplineUtility, DumpLogsOneLinePerInterval) {
  // The capture has to exist before Dump runs, as the entries are read from it afterwards.
  LogCapture log;
  ConstSpline1d({5, 7, 9}, {0, 1, 2}).Dump();
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries()[0].message, "0\t 0.0-1.0 0.0000t + 5.0000");
  EXPECT_EQ(log.Entries()[1].message, "1\t 1.0-2.0 0.0000t + 7.0000");
}
