#pragma once
// One piece of a 3D cubic curve: value a3·τ³ + a2·τ² + a1·τ + a0 at local time τ = t − t0, for t in [t0, t1],
// with the axis-aligned box of its values (computed once, for skipping it in nearest-point searches).
#include <string>

#include "engine/Vector3.h"

struct CubicSplineInterval3d {
  using Value = Vector3;

  Vector3 a3, a2, a1, a0;
  float t0 = 0, t1 = 0;
  // The box of the piece's values over [t0, t1]: center ± extent per axis.
  Vector3 center, extent;

  CubicSplineInterval3d() = default;
  CubicSplineInterval3d(Vector3 a3, Vector3 a2, Vector3 a1, Vector3 a0, float t0, float t1);
  // A constant piece holding p at the single time t.
  CubicSplineInterval3d(Vector3 p, float t) : a0(p), t0(t), t1(t), center(p) {}

  // The smooth step from point0 to point1 with zero velocity at both ends.
  static CubicSplineInterval3d CreateVelocityZero(Vector3 point0, Vector3 point1, float t0, float t1);
  // The natural-spline piece between two points with their accel values (half the second derivative).
  static CubicSplineInterval3d CreateFromAccel(Vector3 point0, Vector3 point1, Vector3 accel0, Vector3 accel1,
                                               float t0, float t1);

  float BeginT() const { return t0; }
  float EndT() const { return t1; }
  void Evaluate(Vector3& value, Vector3& derivative, float t) const {
    float tau = t - t0;
    value = ((a3 * tau + a2) * tau + a1) * tau + a0;
    derivative = (a3 * (3 * tau) + a2 * 2) * tau + a1;
  }
  Vector3 Evaluate(float t) const {
    float tau = t - t0;
    return ((a3 * tau + a2) * tau + a1) * tau + a0;
  }
  Vector3 EvaluateDerivative(float t) const {
    float tau = t - t0;
    return (a3 * (3 * tau) + a2 * 2) * tau + a1;
  }
  Vector3 EvaluateSecondDerivative(float t) const { return a3 * (6 * (t - t0)) + a2 * 2; }
  float MinimumSqDistance(Vector3 p) const;
  // "t0-t1 a3t^3 + a2t^2 + a1t + a0", times with one decimal, coefficients with four.
  std::string ToString() const;
};
