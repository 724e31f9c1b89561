/*
 * Builds one straight piece per pair of neighbouring points that survive the filtering.
 */
#include "math/LinearSpline3d.h"

LinearSpline3d::LinearSpline3d(const std::vector<Vector3>& points) {
  Initialize(points, SplineUtility::IndexTimes(points.size()));
}

LinearSpline3d::LinearSpline3d(const std::vector<Vector3>& points, const std::vector<float>& times) {
  Initialize(points, times);
}

void LinearSpline3d::Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) {
  std::vector<Vector3> points;
  std::vector<float> times;
  if (!BeginIntervals(srcPoints, srcTimes, points, times)) return;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    // The filtered times strictly increase, so h is positive; a step of 6 over h = 2 gives a slope
    // of 3.
    float h = times[i + 1] - times[i];
    intervals.emplace_back((points[i + 1] - points[i]) / h, points[i], times[i], times[i + 1]);
  }
}
