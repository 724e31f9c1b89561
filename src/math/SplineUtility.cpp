/*
 * Computes time arrays, the nearest point of a segment, and the range of a cubic with squared
 * distances to it. CalcCubicBounds yields center and extent per axis, the form the distance
 * functions take. No state is kept between calls.
 */
#include "math/SplineUtility.h"

#include "math/Equations.h"

std::vector<float> SplineUtility::GenerateTimeArrayByDistance(const std::vector<Vector3>& points, float scale) {
  // The first time stays 0, and repeated points get equal times, which FilterPoints would drop.
  std::vector<float> times(points.size());
  for (size_t i = 1; i < points.size(); ++i) {
    times[i] = times[i - 1] + scale * Vector3::Distance(points[i], points[i - 1]);
  }
  return times;
}

float SplineUtility::FindNearestToLineSegment(float& sqDistance, Vector3 lineBegin, Vector3 lineVector,
                                              Vector3 point) {
  Vector3 d = lineBegin - point;
  float a = Vector3::Dot(lineVector, d);
  float l = lineVector.SqrMagnitude();
  // A zero-length segment is its begin point; −a/l would be 0/0.
  float s = l > 0.0f ? Mathf::Clamp(-a / l, 0.0f, 1.0f) : 0.0f;
  // Expands |d + s·lineVector|². Begin (0,0,0), vector (2,0,0), point (1,1,0): a = −2, l = 4, s =
  // 0.5, giving 2 + 0.5·(−4 + 2) = 1.
  sqDistance = d.SqrMagnitude() + s * (2.0f * a + l * s);
  return s;
}

void SplineUtility::CalcCubicBounds(float& center, float& extent, float a3, float a2, float a1, float a0, float t0,
                                    float t1) {
  float h = t1 - t0;
  float v0 = EvaluateCubic(a3, a2, a1, a0, 0.0f);
  float v1 = EvaluateCubic(a3, a2, a1, a0, h);
  float max = std::fmax(v0, v1);
  float min = std::fmin(v0, v1);
  float roots[2];
  // Extremes inside the interval lie where the derivative 3·a3·t² + 2·a2·t + a1 is zero; a root at
  // h is already covered by v1.
  int count = Equations::SolveQuadratic(roots[0], roots[1], 3.0f * a3, 2.0f * a2, a1);
  for (int i = 0; i < count; ++i) {
    if (roots[i] >= 0.0f && roots[i] < h) {
      float v = EvaluateCubic(a3, a2, a1, a0, roots[i]);
      max = std::fmax(max, v);
      min = std::fmin(min, v);
    }
  }
  center = (max + min) / 2.0f;
  extent = max - center;
}

float SplineUtility::MinimumSqDistance1d(float center, float extent, float p) {
  float outside = std::fabs(p - center) - extent;
  return outside > 0.0f ? outside * outside : 0.0f;
}

float SplineUtility::MinimumSqDistance3d(Vector3 center, Vector3 extent, Vector3 p) {
  return MinimumSqDistance1d(center.x, extent.x, p.x) + MinimumSqDistance1d(center.y, extent.y, p.y) +
         MinimumSqDistance1d(center.z, extent.z, p.z);
}

std::vector<float> SplineUtility::IndexTimes(size_t count) {
  std::vector<float> times(count);
  for (size_t i = 0; i < count; ++i) times[i] = static_cast<float>(i);
  return times;
}
