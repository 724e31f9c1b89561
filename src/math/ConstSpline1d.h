#pragma once
// A step curve: each value holds from its time until the next point's time (and the last interval's value
// beyond the end); the last point's value only closes the last interval and is never returned.
#include <vector>

#include "math/ISpline.h"
#include "math/IntervalSpline.h"
#include "math/LinearSplineInterval1d.h"

class ConstSpline1d : public IntervalSpline<LinearSplineInterval1d, ISpline1d> {
 public:
  ConstSpline1d() = default;
  // Times 0, 1, 2, …
  explicit ConstSpline1d(const std::vector<float>& points);
  // One time per point; points whose time does not increase are dropped.
  ConstSpline1d(const std::vector<float>& points, const std::vector<float>& times);

  float EvaluateDerivative(float) const override { return 0.0f; }

 private:
  void Initialize(const std::vector<float>& srcPoints, const std::vector<float>& srcTimes);
};
