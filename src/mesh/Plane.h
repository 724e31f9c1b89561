#pragma once
// A plane given by a unit normal and a distance: the signed distance of p is normal·p + distance,
// and the side with a positive distance is the front.
#include "engine/Vector3.h"

struct Plane {
  Vector3 normal;
  float distance = 0;
  constexpr Plane() = default;
  constexpr Plane(Vector3 normal_, float distance_) : normal(normal_), distance(distance_) {}
  // The plane with this normal (normalised) through `point`.
  static Plane FromNormalAndPoint(Vector3 normal, Vector3 point) {
    Vector3 n = normal.Normalized();
    return {n, -Vector3::Dot(n, point)};
  }
  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
};
