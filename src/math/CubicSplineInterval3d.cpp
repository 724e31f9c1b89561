/*
 * Builds cubic pieces from end conditions and computes the box of their values. Both factories
 * turn their conditions into coefficients and go through the main constructor, which fills the
 * box; changing a coefficient afterwards leaves the box out of date.
 */
#include "math/CubicSplineInterval3d.h"

#include "math/MathFormat.h"
#include "math/SplineUtility.h"

CubicSplineInterval3d::CubicSplineInterval3d(Vector3 a3, Vector3 a2, Vector3 a1, Vector3 a0, float t0, float t1)
    : a3(a3), a2(a2), a1(a1), a0(a0), t0(t0), t1(t1) {
  for (int axis = 0; axis < 3; ++axis) {
    SplineUtility::CalcCubicBounds(center[axis], extent[axis], a3[axis], a2[axis], a1[axis], a0[axis], t0, t1);
  }
}

// Needs t1 > t0. On one axis, h = 2 and d = 8 give a3 = -2 and a2 = 6, so the end value is -16 +
// 24 = 8 and the end slope -24 + 24 = 0.
CubicSplineInterval3d CubicSplineInterval3d::CreateVelocityZero(Vector3 point0, Vector3 point1, float t0,
                                                               float t1) {
  float h = t1 - t0;
  Vector3 d = point1 - point0;
  return CubicSplineInterval3d(d * -2.0f / (h * h * h), d * 3.0f / (h * h), Vector3::zero(), point0, t0, t1);
}

CubicSplineInterval3d CubicSplineInterval3d::CreateFromAccel(Vector3 point0, Vector3 point1, Vector3 accel0,
                                                            Vector3 accel1, float t0, float t1) {
  float h = t1 - t0;
  // Makes half the second derivative, 3·a3·τ + a2, run from accel0 to accel1; a1 is then chosen so
  // that the piece ends at point1.
  Vector3 a3 = (accel1 - accel0) / (3.0f * h);
  Vector3 a1 = (point1 - point0) / h - (accel1 + accel0 * 2.0f) * h / 3.0f;
  return CubicSplineInterval3d(a3, accel0, a1, point0, t0, t1);
}

float CubicSplineInterval3d::MinimumSqDistance(Vector3 p) const {
  // Measured to the box, not to the curve itself.
  return SplineUtility::MinimumSqDistance3d(center, extent, p);
}

std::string CubicSplineInterval3d::ToString() const {
  return MathFormat::Fixed(t0, 1) + "-" + MathFormat::Fixed(t1, 1) + " " + MathFormat::Fixed(a3, 4) + "t^3 + " +
         MathFormat::Fixed(a2, 4) + "t^2 + " + MathFormat::Fixed(a1, 4) + "t + " + MathFormat::Fixed(a0, 4);
}
