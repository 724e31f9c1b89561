#pragma once
// One piece of a scalar curve: value a1·τ + a0 at local time τ = t − t0, for t in [t0, t1].
#include <cmath>
#include <string>

struct LinearSplineInterval1d {
  using Value = float;

  float a1 = 0, a0 = 0;
  float t0 = 0, t1 = 0;
  // The range of the piece's values over [t0, t1]: [center − extent, center + extent].
  float center = 0, extent = 0;

  LinearSplineInterval1d() = default;
  LinearSplineInterval1d(float a1, float a0, float t0, float t1)
      : a1(a1), a0(a0), t0(t0), t1(t1), center(a0 + a1 * (t1 - t0) / 2), extent(std::fabs(a1) * (t1 - t0) / 2) {}
  // A constant piece holding p at the single time t.
  LinearSplineInterval1d(float p, float t) : a0(p), t0(t), t1(t), center(p) {}

  float BeginT() const { return t0; }
  float EndT() const { return t1; }
  void Evaluate(float& value, float& derivative, float t) const {
    value = Evaluate(t);
    derivative = a1;
  }
  float Evaluate(float t) const { return a1 * (t - t0) + a0; }
  float EvaluateDerivative(float) const { return a1; }
  float EvaluateSecondDerivative(float) const { return 0; }
  float MinimumSqDistance(float p) const;
  // "t0-t1 a1t + a0"
  std::string ToString() const;
};
