/*
 * Builds one cubic piece per neighbouring pair of points, at rest at both ends. No system is
 * solved: a piece depends only on its own two points and times.
 */
#include "math/PlateauCubicSpline.h"

PlateauCubicSpline::PlateauCubicSpline(const std::vector<Vector3>& points) {
  Initialize(points, SplineUtility::IndexTimes(points.size()));
}

PlateauCubicSpline::PlateauCubicSpline(const std::vector<Vector3>& points, const std::vector<float>& times) {
  Initialize(points, times);
}

void PlateauCubicSpline::Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) {
  std::vector<Vector3> p;
  std::vector<float> t;
  if (!BeginIntervals(srcPoints, srcTimes, p, t)) return;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    intervals.push_back(CubicSplineInterval3d::CreateVelocityZero(p[i], p[i + 1], t[i], t[i + 1]));
  }
}
