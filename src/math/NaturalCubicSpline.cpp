/*
 * Solves a tridiagonal system for a curvature term at each point, then builds one cubic piece per
 * neighbouring pair. Both pieces meeting at a point receive the same c, which keeps the second
 * derivative continuous there.
 */
#include "math/NaturalCubicSpline.h"

#include "math/LinearEquation.h"

NaturalCubicSpline::NaturalCubicSpline(const std::vector<Vector3>& points) {
  Initialize(points, SplineUtility::IndexTimes(points.size()));
}

NaturalCubicSpline::NaturalCubicSpline(const std::vector<Vector3>& points, const std::vector<float>& times) {
  Initialize(points, times);
}

void NaturalCubicSpline::Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) {
  std::vector<Vector3> p;
  std::vector<float> t;
  if (!BeginIntervals(srcPoints, srcTimes, p, t)) return;
  size_t n = p.size();
  // Unknowns c_i, half the second derivative at each point; the end rows pin them to 0.
  std::vector<float> a(n * 3, 0.0f);
  std::vector<Vector3> b(n, Vector3::zero());
  a[1] = 1.0f;
  a[(n - 1) * 3 + 1] = 1.0f;
  // Each row makes the slopes of the two pieces meeting at point i equal. The diagonal is twice
  // the sum of its neighbours, so elimination without pivoting is sound.
  for (size_t i = 1; i + 1 < n; ++i) {
    float h0 = t[i] - t[i - 1];
    float h1 = t[i + 1] - t[i];
    a[i * 3] = h0;
    a[i * 3 + 1] = 2.0f * (h0 + h1);
    a[i * 3 + 2] = h1;
    b[i] = ((p[i + 1] - p[i]) / h1 - (p[i] - p[i - 1]) / h0) * 3.0f;
  }
  std::vector<Vector3> c;
  LinearEquation::SolveTridiagonal(a, b, c);
  for (size_t i = 0; i + 1 < n; ++i) {
    intervals.push_back(CubicSplineInterval3d::CreateFromAccel(p[i], p[i + 1], c[i], c[i + 1], t[i], t[i + 1]));
  }
}
