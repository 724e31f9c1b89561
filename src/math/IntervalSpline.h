#pragma once
// The part that every curve shares: its sorted interval list and the curve interface answered from it.
// Interface is ISpline1d or ISpline3d; I is the interval type, whose values the interface speaks of.
#include <vector>

#include "math/SplineUtility.h"

template <class I, class Interface>
class IntervalSpline : public Interface {
 public:
  using Value = typename I::Value;

  float BeginTime() const override { return intervals.empty() ? 0.0f : intervals.front().t0; }
  float EndTime() const override { return intervals.empty() ? 0.0f : intervals.back().t1; }
  int IntervalCount() const override { return static_cast<int>(intervals.size()); }
  void Evaluate(std::vector<Value>& outputPoints, float stepT) const override {
    SplineUtility::Evaluate(intervals, outputPoints, stepT);
  }
  Value Evaluate(float t) const override { return SplineUtility::Evaluate(intervals, t); }
  Value EvaluateDerivative(float t) const override { return SplineUtility::EvaluateDerivative(intervals, t); }
  void Dump() const override { SplineUtility::Dump(intervals); }

  const std::vector<I>& Intervals() const { return intervals; }

 protected:
  // Start of every Initialize: filters the points (SplineUtility::FilterPoints) into points and times and starts
  // the list, empty for no point and one constant piece at time 0 for a single point. True when there are pieces
  // between points left to build.
  bool BeginIntervals(const std::vector<Value>& srcPoints, const std::vector<float>& srcTimes,
                      std::vector<Value>& points, std::vector<float>& times) {
    SplineUtility::FilterPoints(srcPoints, srcTimes, points, times);
    intervals.clear();
    if (points.size() == 1) intervals.emplace_back(points[0], 0.0f);
    return points.size() >= 2;
  }

  std::vector<I> intervals;
};
