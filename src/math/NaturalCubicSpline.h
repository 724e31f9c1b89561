#pragma once
// The C2-continuous cubic curve through its points with zero second derivative at both ends (the road's centre
// line).
#include <vector>

#include "math/CubicSpline3d.h"

class NaturalCubicSpline : public CubicSpline3d {
 public:
  NaturalCubicSpline() = default;
  // Times 0, 1, 2, …
  explicit NaturalCubicSpline(const std::vector<Vector3>& points);
  // One time per point; points whose time does not increase are dropped.
  NaturalCubicSpline(const std::vector<Vector3>& points, const std::vector<float>& times);

 protected:
  void Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) override;
};
