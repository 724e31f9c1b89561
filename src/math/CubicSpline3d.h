#pragma once
// Base of the 3D cubic curves: the intervals, the nearest-point query and the smoothed direction field. A
// subclass supplies Initialize (how the cubic pieces are fitted to the points) and calls it from its constructors.
#include <vector>

#include "math/CubicSplineInterval3d.h"
#include "math/ISpline.h"
#include "math/IntervalSpline.h"

class CubicSpline3d : public IntervalSpline<CubicSplineInterval3d, ISpline3d> {
 public:
  // The nearest point to `point` on the chords between `iteration` evenly spaced samples, its time in tOut.
  Vector3 FindNearest(float& tOut, Vector3 point, int iteration) const {
    return SplineUtility::FindNearest(tOut, intervals, point, iteration);
  }
  // A unit direction of the curve near `point`, from `iteration` samples on a grid through centerT.
  Vector3 CalcDerivativeField(Vector3 point, float centerT, int iteration) const {
    return SplineUtility::CalcDerivativeField(intervals, centerT, point, iteration);
  }

 protected:
  CubicSpline3d() = default;
  // Builds the intervals from the points (filtered as SplineUtility::FilterPoints says) and their times.
  virtual void Initialize(const std::vector<Vector3>& srcPoints, const std::vector<float>& srcTimes) = 0;
};
