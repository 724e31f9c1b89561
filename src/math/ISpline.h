#pragma once
// A curve over time made of intervals (see SplineUtility for the lookup rules): `ISpline1d` with float values
// (the course's gap steps), `ISpline3d` with 3D vector values (centre line, settings, up directions).
#include <vector>

#include "engine/Vector3.h"

template <class T>
class ISpline {
 public:
  virtual ~ISpline() = default;
  // t0 of the first interval and t1 of the last; both 0 without intervals.
  virtual float BeginTime() const = 0;
  virtual float EndTime() const = 0;
  virtual int IntervalCount() const = 0;
  // Samples at 0, stepT, 2·stepT, … up to EndTime into a caller-owned list; stepT must be positive.
  virtual void Evaluate(std::vector<T>& outputPoints, float stepT) const = 0;
  virtual T Evaluate(float t) const = 0;
  virtual T EvaluateDerivative(float t) const = 0;
  // Logs the intervals.
  virtual void Dump() const = 0;
};

using ISpline1d = ISpline<float>;
using ISpline3d = ISpline<Vector3>;
