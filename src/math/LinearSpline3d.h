#pragma once
// A 3D polyline through its points, linear in time between them.
#include <vector>

#include "math/ISpline.h"
#include "math/IntervalSpline.h"
#include "math/LinearSplineInterval3d.h"

class LinearSpline3d : public IntervalSpline<LinearSplineInterval3d, ISpline3d> {
 public:
  LinearSpline3d() = default;
  // Times 0, 1, 2, …
  explicit LinearSpline3d(const std::vector<Vector3>& points);
  // One time per point; points whose time does not increase are dropped.
  LinearSpline3d(const std::vector<Vector3>& points, const std::vector<float>& times);

 private:
  void Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes);
};
