/*
 * Tests the nearest-point search and the direction field of cubic splines, with natural cubic
 * splines as the concrete curves. FindNearest returns a point and writes its time through the
 * first argument; it measures against chords between evenly spaced samples, so its answers are
 * compared with a plain scan of the same chords and not with the exact curve. The random courses
 * come from a fixed seed, so a failure can be repeated.
 */
#include "math/CubicSpline3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "math/NaturalCubicSpline.h"
#include "math/Random32.h"
#include "math/VectorExpect.h"

namespace {
// A winding course like a level's: control points every 5 to 60 units, times by distance.
NaturalCubicSpline MakeCourse(Random32& random, int pointCount) {
  std::vector<Vector3> points;
  Vector3 p;
  for (int i = 0; i < pointCount; ++i) {
    // Stored before p moves on, so each course starts at the origin. Since z grows with every
    // step, no two control points coincide.
    points.push_back(p);
    p += Vector3(random.Range(-30.0f, 30.0f), random.Range(-5.0f, 5.0f), random.Range(5.0f, 60.0f));
  }
  return NaturalCubicSpline(points, SplineUtility::GenerateTimeArrayByDistance(points, 1));
}

// The nearest chord between `iteration` evenly spaced samples, found without any skipping.
float BruteForceDistance(const CubicSpline3d& spline, Vector3 point, int iteration) {
  // The samples bound one chord fewer than their count: 64 samples make 63 steps.
  float step = (spline.EndTime() - spline.BeginTime()) / static_cast<float>(iteration - 1);
  float best = 3.4e38f;
  Vector3 prev = spline.Evaluate(spline.BeginTime());
  for (int i = 1; i < iteration; ++i) {
    Vector3 cur = spline.Evaluate(spline.BeginTime() + step * static_cast<float>(i));
    float sq;
    // Squared distances order the chords just as well, so the root is taken once, at the end. The
    // segment is passed as a start and an offset, not as two end points.
    SplineUtility::FindNearestToLineSegment(sq, prev, cur - prev, point);
    best = std::min(best, sq);
    prev = cur;
  }
  return std::sqrt(best);
}

// Time equals z along this straight line, so the expected point and time can be read off the
// query's z.
const NaturalCubicSpline kStraight({Vector3(0, 0, 0), Vector3(0, 0, 7), Vector3(0, 0, 20), Vector3(0, 0, 30)},
                                   {0, 7, 20, 30});
}  // namespace

TEST(CubicSpline3d, FindNearestProjectsOntoTheCurveAndClampsAtItsEnds) {
  struct Case {
    Vector3 point, nearest;
    float t;
  };
  for (Case c : {Case{Vector3(3, 0, 12.5f), Vector3(0, 0, 12.5f), 12.5f},
                 Case{Vector3(-1, 4, 29), Vector3(0, 0, 29), 29}, Case{Vector3(0, 2, 45), Vector3(0, 0, 30), 30},
                 Case{Vector3(5, 5, -8), Vector3(0, 0, 0), 0}}) {
    // Starts at a value outside the curve's times, so a call that leaves t unwritten fails.
    float t = -1;
    ExpectNear(kStraight.FindNearest(t, c.point, 64), c.nearest, 1e-4f);
    EXPECT_NEAR(t, c.t, 1e-4f);
  }
}

TEST(CubicSpline3d, FindNearestSkipsIntervalsWithoutChangingTheAnswer) {
  Random32 random(12345);
  for (int course = 0; course < 12; ++course) {
    NaturalCubicSpline spline = MakeCourse(random, 5 + random.Range(0, 40));
    for (int iteration : {64, 128}) {
      for (int q = 0; q < 150; ++q) {
        // Reaches up to 20 past either end and is clamped below, so the two ends are queried more
        // often than a point in between.
        float along = random.Range(-20.0f, spline.EndTime() + 20.0f);
        Vector3 point = spline.Evaluate(std::clamp(along, 0.0f, spline.EndTime())) +
                        Vector3(random.Range(-40.0f, 40.0f), random.Range(-10.0f, 10.0f), random.Range(-40.0f, 40.0f));
        float t;
        Vector3 nearest = spline.FindNearest(t, point, iteration);
        // Distances are compared instead of points, because two chords can be equally near and
        // either answer is then right.
        ASSERT_NEAR(Vector3::Distance(nearest, point), BruteForceDistance(spline, point, iteration), 0.01f)
            << "course " << course << " query " << q;
        // The time belongs to the found point: the curve there is within a chord's sag of it, far less than the
        // sample spacing.
        float step = spline.EndTime() / static_cast<float>(iteration - 1);
        // Times follow distance on these courses, so the time step can serve as a length here.
        EXPECT_LT(Vector3::Distance(spline.Evaluate(t), nearest), 0.3f * step);
        EXPECT_GE(t, spline.BeginTime());
        EXPECT_LE(t, spline.EndTime());
      }
    }
  }
}

TEST(CubicSpline3d, FindNearestKeepsTheEndOfTheCurveWhateverTheRounding) {
  Random32 random(12345);
  for (int course = 0; course < 20; ++course) {
    NaturalCubicSpline spline = MakeCourse(random, 5 + random.Range(0, 40));
    Vector3 end = spline.Evaluate(spline.EndTime());
    // Lies 30 units past the end along the tangent there, which makes the curve's last point the
    // expected answer.
    Vector3 beyond = end + spline.EvaluateDerivative(spline.EndTime()).Normalized() * 30.0f;
    for (int iteration : {64, 128}) {
      float t;
      ExpectNear(spline.FindNearest(t, beyond, iteration), end, 1e-3f);
      EXPECT_FLOAT_EQ(t, spline.EndTime());
    }
  }
}

TEST(CubicSpline3d, FindNearestOnDegenerateCurves) {
  float t = -1;
  NaturalCubicSpline single({Vector3(4, 5, 6)}, {3});
  ExpectNear(single.FindNearest(t, Vector3(100, 0, 0), 64), Vector3(4, 5, 6));
  // The point's own time of 3 is not used: a lone point reports time 0.
  EXPECT_EQ(t, 0.0f);
  t = -1;
  ExpectNear(NaturalCubicSpline().FindNearest(t, Vector3(1, 1, 1), 64), Vector3::zero());
  EXPECT_EQ(t, 0.0f);
  // Fewer than two samples are taken as two: the chord from the first point to the last.
  NaturalCubicSpline arc({Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 0, 0)}, {0, 1, 2});
  // That chord runs from (0, 0, 0) to (2, 0, 0) and misses the peak at (1, 1, 0). The nearest
  // point is its middle, halfway through the times 0 to 2.
  ExpectNear(arc.FindNearest(t, Vector3(1, 5, 0), 1), Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(t, 1.0f);
}

TEST(CubicSpline3d, DerivativeFieldFollowsTheNearbyPartOfTheCurve) {
  ExpectNear(kStraight.CalcDerivativeField(Vector3(3, 1, 12), 12, 128), Vector3(0, 0, 1));
  // A bend: near each leg the field points along that leg.
  NaturalCubicSpline bend({Vector3(0, 0, 0), Vector3(0, 0, 50), Vector3(50, 0, 100), Vector3(100, 0, 100)});
  Vector3 nearStart = bend.CalcDerivativeField(Vector3(1, 0, 10), 0.2f, 128);
  Vector3 nearEnd = bend.CalcDerivativeField(Vector3(90, 0, 101), 2.8f, 128);
  EXPECT_NEAR(nearStart.Magnitude(), 1.0f, 1e-5f);
  // A dot product above 0.95 between unit vectors means they are less than about 18 degrees apart.
  EXPECT_GT(Vector3::Dot(nearStart, bend.EvaluateDerivative(0.2f).Normalized()), 0.95f);
  EXPECT_GT(Vector3::Dot(nearEnd, bend.EvaluateDerivative(2.8f).Normalized()), 0.95f);
}

TEST(CubicSpline3d, DerivativeFieldOfAPointOnASampleIsThatSamplesDirection) {
  // With centerT at the start, the first sample lies exactly at the first control point.
  NaturalCubicSpline bend({Vector3(0, 0, 0), Vector3(10, 0, 10), Vector3(20, 0, 0)});
  // The distance to that sample is zero, so a weight that divides by it must not turn the result
  // into NaN.
  Vector3 field = bend.CalcDerivativeField(Vector3(0, 0, 0), 0, 16);
  ExpectNear(field, bend.EvaluateDerivative(0).Normalized());
}

TEST(CubicSpline3d, DerivativeFieldOnDegenerateInput) {
  // One point or none has no direction, and a centre time that is not a number selects no part of
  // the curve; all three give the zero vector.
  EXPECT_EQ(NaturalCubicSpline({Vector3(1, 2, 3)}).CalcDerivativeField(Vector3(), 0, 128), Vector3::zero());
  EXPECT_EQ(NaturalCubicSpline().CalcDerivativeField(Vector3(), 0, 128), Vector3::zero());
  EXPECT_EQ(kStraight.CalcDerivativeField(Vector3(), NAN, 128), Vector3::zero());
  // A sample count of 0 must still yield the line's direction.
  ExpectNear(kStraight.CalcDerivativeField(Vector3(1, 0, 3), 3, 0), Vector3(0, 0, 1));
}
