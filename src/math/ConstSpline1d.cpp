/*
 * Builds a step curve out of linear pieces with slope 0.
 */
#include "math/ConstSpline1d.h"

ConstSpline1d::ConstSpline1d(const std::vector<float>& points) {
  Initialize(points, SplineUtility::IndexTimes(points.size()));
}

ConstSpline1d::ConstSpline1d(const std::vector<float>& points, const std::vector<float>& times) {
  Initialize(points, times);
}

void ConstSpline1d::Initialize(const std::vector<float>& srcPoints, const std::vector<float>& srcTimes) {
  std::vector<float> points, times;
  if (!BeginIntervals(srcPoints, srcTimes, points, times)) return;
  // Points 5, 7, 9 at times 0, 1, 2 give two pieces: 5 over 0..1 and 7 over 1..2.
  for (size_t i = 0; i + 1 < points.size(); ++i) intervals.emplace_back(0.0f, points[i], times[i], times[i + 1]);
}
