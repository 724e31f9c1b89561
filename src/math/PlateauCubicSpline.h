#pragma once
// A cubic curve through its points with zero velocity at every point: a smooth step from each point to the next
// (the road's settings along the course).
#include <vector>

#include "math/CubicSpline3d.h"

class PlateauCubicSpline : public CubicSpline3d {
 public:
  PlateauCubicSpline() = default;
  // Times 0, 1, 2, …
  explicit PlateauCubicSpline(const std::vector<Vector3>& points);
  // One time per point; points whose time does not increase are dropped.
  PlateauCubicSpline(const std::vector<Vector3>& points, const std::vector<float>& times);

 protected:
  void Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) override;
};
