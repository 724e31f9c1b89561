#pragma once
// A 3D curve over time, made of intervals (see SplineUtility for the lookup rules).
#include <vector>

#include "engine/Vector3.h"

class ISpline3d {
 public:
  virtual ~ISpline3d() = default;
  // t0 of the first interval and t1 of the last; both 0 without intervals.
  virtual float BeginTime() const = 0;
  virtual float EndTime() const = 0;
  virtual int IntervalCount() const = 0;
  // Samples at 0, stepT, 2·stepT, … up to EndTime into a caller-owned list; stepT must be positive.
  virtual void Evaluate(std::vector<Vector3>& outputPoints, float stepT) const = 0;
  virtual Vector3 Evaluate(float t) const = 0;
  virtual Vector3 EvaluateDerivative(float t) const = 0;
  // Logs the intervals.
  virtual void Dump() const = 0;
};
