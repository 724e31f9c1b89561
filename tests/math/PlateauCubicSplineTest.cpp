/*
 * Checks a curve that eases from one control point to the next and comes to rest at each of them.
 */
#include "math/PlateauCubicSpline.h"

#include <gtest/gtest.h>

#include "math/VectorExpect.h"

TEST(PlateauCubicSpline, StopsAtEveryControlPoint) {
  // The last two points are equal, so the curve has to hold still between them, which the check at
  // t = 27 samples.
  const std::vector<Vector3> settings = {Vector3(180, 128, 1), Vector3(90, 64, 2), Vector3(120, 100, 1),
                                         Vector3(120, 100, 1)};
  const std::vector<float> times = {0, 10, 25, 30};
  PlateauCubicSpline spline(settings, times);
  ASSERT_EQ(spline.IntervalCount(), 3);
  for (size_t i = 0; i < settings.size(); ++i) {
    ExpectNear(spline.Evaluate(times[i]), settings[i], 1e-3f);
    ExpectNear(spline.EvaluateDerivative(times[i]), Vector3::zero(), 1e-4f);
  }
  // Halfway between two points the step is halfway too, and it never overshoots.
  ExpectNear(spline.Evaluate(5), Vector3(135, 96, 1.5f), 1e-3f);
  // 0.5 is exact in binary, so the loop does reach t = 10. x has to stay between the end values 90
  // and 180, apart from rounding.
  for (float t = 0; t <= 10; t += 0.5f) {
    Vector3 v = spline.Evaluate(t);
    EXPECT_LE(v.x, 180.001f);
    EXPECT_GE(v.x, 89.999f);
  }
  ExpectNear(spline.Evaluate(27), Vector3(120, 100, 1), 1e-4f);
}

TEST(PlateauCubicSpline, DefaultTimesAndSinglePoint) {
  PlateauCubicSpline byIndex({Vector3(0, 0, 0), Vector3(2, 0, 0)});
  EXPECT_EQ(byIndex.EndTime(), 1.0f);
  ExpectNear(byIndex.Evaluate(0.5f), Vector3(1, 0, 0));
  PlateauCubicSpline single({Vector3(1, 1, 1)});
  ExpectNear(single.Evaluate(0.5f), Vector3(1, 1, 1));
}
