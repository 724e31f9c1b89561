#pragma once
// The interval machinery shared by every curve: a curve is a list of intervals sorted by time, each holding a
// polynomial over local time. Lookup is a binary search; a time before the first interval uses the first one and
// a time after the last uses the last (their polynomials extend beyond their ends). A curve without intervals
// evaluates to zero. Also: sampling, nearest point, smoothed direction field, bounding boxes, time arrays.
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Vector3.h"
#include "math/ISplineInterval.h"

struct SplineUtility {
  // Index of the interval that holds time t (first or last outside the curve's range); -1 without intervals.
  template <class I>
  static int FindInterval(const std::vector<I>& intervals, float t);

  template <class I>
  static typename I::Value Evaluate(const std::vector<I>& intervals, float t);
  template <class I>
  static typename I::Value EvaluateDerivative(const std::vector<I>& intervals, float t);

  // Samples at times 0, stepT, 2·stepT, … (by repeated addition) up to the curve's end time into outputPoints
  // (cleared first). Throws std::invalid_argument "stepT must > 0." unless stepT is positive.
  template <class I>
  static void Evaluate(const std::vector<I>& intervals, std::vector<typename I::Value>& outputPoints, float stepT);

  // Largest distance between the interval's value at time i and points[i], i = beginIndex + 1 … endIndex − 1
  // (indices outside points are left out); 0 when there is none.
  template <class I>
  static float EvaluateMaxError(const I& interval, const std::vector<typename I::Value>& points, int beginIndex,
                                int endIndex);

  // time_0 = 0, time_i = time_(i−1) + scale·|P_i − P_(i−1)|: the scaled cumulative polyline length.
  static std::vector<float> GenerateTimeArrayByDistance(const std::vector<Vector3>& points, float scale);

  // A smoothed unit direction of the curve near point: the derivatives at `iteration` samples of a grid through
  // centerT spaced like FindNearest's samples, each weighted by the inverse squared distance of its value from
  // point (a sample exactly at point decides alone). Zero vector when the sum vanishes or the curve has no length.
  template <ISplineInterval<Vector3> I>
  static Vector3 CalcDerivativeField(const std::vector<I>& intervals, float centerT, Vector3 point, int iteration);

  // The point nearest to `point` on the polyline through `iteration` evenly spaced samples of the curve (at
  // least 2 are used; the first at its begin time, the last at its end time), with its time in tOut. The chords
  // inside an interval whose box is no nearer than the best chord so far are skipped, which never changes the
  // answer. A curve of a single time answers its only point; without intervals the zero vector and time 0.
  template <ISplineInterval<Vector3> I>
  static Vector3 FindNearest(float& tOut, const std::vector<I>& intervals, Vector3 point, int iteration);

  // Parameter s in [0, 1] of the point of segment lineBegin + s·lineVector nearest to point, with its squared
  // distance; a zero-length segment answers s = 0.
  static float FindNearestToLineSegment(float& sqDistance, Vector3 lineBegin, Vector3 lineVector, Vector3 point);

  // ((a3·t + a2)·t + a1)·t + a0
  static float EvaluateCubic(float a3, float a2, float a1, float a0, float t) {
    return ((a3 * t + a2) * t + a1) * t + a0;
  }
  // Range of the cubic over local times [0, t1 − t0] as center ± extent (ends and turning points).
  static void CalcCubicBounds(float& center, float& extent, float a3, float a2, float a1, float a0, float t0,
                              float t1);
  // Squared distance from p to the range or box center ± extent (0 inside).
  static float MinimumSqDistance1d(float center, float extent, float p);
  static float MinimumSqDistance3d(Vector3 center, Vector3 extent, Vector3 p);

  // Logs one line per interval: its index, a tab and a blank, then the interval's text.
  template <class I>
  static void Dump(const std::vector<I>& intervals);

  // The working lists of a curve's Initialize: the points whose time is finite and greater than the last kept
  // time, so that the kept times increase strictly. Throws std::invalid_argument when the counts differ.
  template <class T>
  static void FilterPoints(const std::vector<T>& srcPoints, const std::vector<float>& srcTimes,
                           std::vector<T>& points, std::vector<float>& times);
  // The times 0, 1, 2, … for a curve built without times.
  static std::vector<float> IndexTimes(size_t count);

 private:
  static float Difference(float a, float b) { return std::fabs(a - b); }
  static float Difference(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }
  // Sample spacing for `iteration` samples over the whole curve; not positive when the curve has no length.
  template <class I>
  static float SampleStep(const std::vector<I>& intervals, int& iteration) {
    if (iteration < 2) iteration = 2;
    return (intervals.back().t1 - intervals.front().t0) / static_cast<float>(iteration - 1);
  }
};

template <class I>
int SplineUtility::FindInterval(const std::vector<I>& intervals, float t) {
  int lo = 0;
  int hi = static_cast<int>(intervals.size()) - 1;
  if (hi < 0) return -1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (t < intervals[mid].t0) {
      hi = mid - 1;
    } else {
      lo = mid;
    }
  }
  return t < intervals[lo].t1 ? lo : hi;
}

template <class I>
typename I::Value SplineUtility::Evaluate(const std::vector<I>& intervals, float t) {
  int index = FindInterval(intervals, t);
  return index < 0 ? typename I::Value() : intervals[index].Evaluate(t);
}

template <class I>
typename I::Value SplineUtility::EvaluateDerivative(const std::vector<I>& intervals, float t) {
  int index = FindInterval(intervals, t);
  return index < 0 ? typename I::Value() : intervals[index].EvaluateDerivative(t);
}

template <class I>
void SplineUtility::Evaluate(const std::vector<I>& intervals, std::vector<typename I::Value>& outputPoints,
                             float stepT) {
  if (!(stepT > 0.0f)) throw std::invalid_argument("stepT must > 0.");
  outputPoints.clear();
  if (intervals.empty()) return;
  size_t last = intervals.size() - 1;
  float end = intervals[last].t1;
  size_t index = 0;
  for (float s = 0.0f; s <= end;) {
    while (index < last && intervals[index].t1 < s) ++index;
    outputPoints.push_back(intervals[index].Evaluate(s));
    float next = s + stepT;
    // A step below the time's resolution would never reach the end.
    if (next == s) break;
    s = next;
  }
}

template <class I>
float SplineUtility::EvaluateMaxError(const I& interval, const std::vector<typename I::Value>& points,
                                      int beginIndex, int endIndex) {
  float maxError = 0.0f;
  int first = beginIndex + 1 < 0 ? 0 : beginIndex + 1;
  int end = endIndex < static_cast<int>(points.size()) ? endIndex : static_cast<int>(points.size());
  for (int i = first; i < end; ++i) {
    float error = Difference(interval.Evaluate(static_cast<float>(i)), points[i]);
    if (error > maxError) maxError = error;
  }
  return maxError;
}

template <ISplineInterval<Vector3> I>
Vector3 SplineUtility::CalcDerivativeField(const std::vector<I>& intervals, float centerT, Vector3 point,
                                           int iteration) {
  if (intervals.empty()) return Vector3::zero();
  float t0 = intervals.front().t0;
  float step = SampleStep(intervals, iteration);
  // A curve of a single time has no grid; its own derivative (zero for a constant) is all there is.
  if (!(step > 0.0f)) return EvaluateDerivative(intervals, centerT).Normalized();
  float first = centerT - step * std::trunc((centerT - t0) / step);
  size_t last = intervals.size() - 1;
  size_t index = 0;
  Vector3 sum = Vector3::zero();
  for (int i = 0; i < iteration; ++i) {
    float s = first + step * static_cast<float>(i);
    while (index < last && intervals[index].t1 <= s) ++index;
    Vector3 value, derivative;
    intervals[index].Evaluate(value, derivative, s);
    float sqDistance = (value - point).SqrMagnitude();
    if (sqDistance == 0.0f) {
      sum = derivative;
      break;
    }
    sum += derivative / sqDistance;
  }
  return sum.Normalized();
}

template <ISplineInterval<Vector3> I>
Vector3 SplineUtility::FindNearest(float& tOut, const std::vector<I>& intervals, Vector3 point, int iteration) {
  tOut = 0.0f;
  Vector3 result = Vector3::zero();
  if (intervals.empty()) return result;
  float t0 = intervals.front().t0;
  float step = SampleStep(intervals, iteration);
  if (!(step > 0.0f)) {
    // A curve of a single time has no chords: its one point is the nearest.
    tOut = t0;
    return Evaluate(intervals, t0);
  }
  Vector3 prev = Evaluate(intervals, t0);
  float best = std::numeric_limits<float>::max();
  float next = t0 + step;
  // Samples after the first still to take. The sample times are accumulated, so rounding can carry the last one
  // past the curve's end; counting them and pinning the last one to the end keeps the end of the curve in the
  // search (else a point near the end would be matched a whole step before it).
  int remaining = iteration - 1;
  size_t lastInterval = intervals.size() - 1;
  for (size_t n = 0; n < intervals.size() && remaining > 0; ++n) {
    const I& interval = intervals[n];
    float t1 = interval.EndT();
    bool isLast = n == lastInterval;
    // An interval without a sample is passed by.
    if (!isLast && t1 <= next) continue;
    int k = remaining - 1;
    if (!isLast) k = static_cast<int>(std::fmin(std::trunc((t1 - next) / step), static_cast<float>(k)));
    // An interval whose box is no nearer than the best chord so far is passed over, except for the chord that
    // enters it: that one starts at a sample before the interval, outside the box, so the box does not bound it.
    bool passedOver = n != 0 && !(interval.MinimumSqDistance(point) < best);
    int lastChord = passedOver ? 0 : k;
    for (int i = 0; i <= lastChord; ++i) {
      float s = isLast && i == k ? t1 : next + step * static_cast<float>(i);
      Vector3 cur = interval.Evaluate(s);
      float sqDistance;
      float along = FindNearestToLineSegment(sqDistance, prev, cur - prev, point);
      if (sqDistance < best) {
        best = sqDistance;
        result = prev + (cur - prev) * along;
        tOut = s - step + step * along;
      }
      prev = cur;
    }
    next += step * static_cast<float>(k + 1);
    remaining -= k + 1;
    if (passedOver) prev = interval.Evaluate(next - step);
  }
  return result;
}

template <class I>
void SplineUtility::Dump(const std::vector<I>& intervals) {
  for (size_t i = 0; i < intervals.size(); ++i) Log::Info(std::to_string(i) + "\t " + intervals[i].ToString());
}

template <class T>
void SplineUtility::FilterPoints(const std::vector<T>& srcPoints, const std::vector<float>& srcTimes,
                                 std::vector<T>& points, std::vector<float>& times) {
  if (srcPoints.size() != srcTimes.size()) {
    throw std::invalid_argument("A spline needs one time per point.");
  }
  points.clear();
  times.clear();
  for (size_t i = 0; i < srcPoints.size(); ++i) {
    float t = srcTimes[i];
    // Comparing with the last kept time (not the previous input) keeps the times increasing even for input that
    // goes back in time; a NaN or infinite time would break the interval search.
    if (!std::isfinite(t) || (!times.empty() && !(t > times.back()))) continue;
    points.push_back(srcPoints[i]);
    times.push_back(t);
  }
}
