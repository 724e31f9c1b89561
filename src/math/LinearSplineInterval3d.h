#pragma once
// One piece of a 3D polyline: value a1·τ + a0 at local time τ = t − t0, for t in [t0, t1].
#include <string>

#include "engine/Vector3.h"

struct LinearSplineInterval3d {
  using Value = Vector3;

  Vector3 a1, a0;
  float t0 = 0, t1 = 0;
  // The axis-aligned box of the piece's values over [t0, t1]: center ± extent per axis.
  Vector3 center, extent;

  LinearSplineInterval3d() = default;
  LinearSplineInterval3d(Vector3 a1, Vector3 a0, float t0, float t1);
  // A constant piece holding p at the single time t.
  LinearSplineInterval3d(Vector3 p, float t) : a0(p), t0(t), t1(t), center(p) {}

  float BeginT() const { return t0; }
  float EndT() const { return t1; }
  void Evaluate(Vector3& value, Vector3& derivative, float t) const {
    value = Evaluate(t);
    derivative = a1;
  }
  Vector3 Evaluate(float t) const { return a1 * (t - t0) + a0; }
  Vector3 EvaluateDerivative(float) const { return a1; }
  Vector3 EvaluateSecondDerivative(float) const { return Vector3::zero(); }
  float MinimumSqDistance(Vector3 p) const;
  // "t0-t1 a1t + a0"
  std::string ToString() const;
};
