#pragma once
// What the interval machinery of SplineUtility needs of one piece of a curve: its time range [BeginT, EndT], its
// value and derivative at a time (the piece's polynomial, extended beyond its ends), and a lower bound of the
// squared distance from a point to its values (a bounding box) for skipping it in nearest-point searches.
// `ISplineInterval<Vector3> I` reads "I is a spline interval with 3D values".
#include <concepts>
#include <string>

template <class I, class T>
concept ISplineInterval = std::same_as<typename I::Value, T> && requires(const I& i, float t, T p, T& out) {
  { i.BeginT() } -> std::same_as<float>;
  { i.EndT() } -> std::same_as<float>;
  i.Evaluate(out, out, t);
  { i.Evaluate(t) } -> std::same_as<T>;
  { i.EvaluateDerivative(t) } -> std::same_as<T>;
  { i.MinimumSqDistance(p) } -> std::same_as<float>;
  { i.ToString() } -> std::same_as<std::string>;
};
