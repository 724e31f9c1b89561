/*
 * Supplies the engine's three-component float maths as a plain value type. The named operations
 * take their vectors by copy and return new ones, while the compound assignments, Normalize and
 * the mutable index change the object in place. Lengths are built on SqrMagnitude, so comparisons
 * can stay in squared units and skip the square root. The named operations that divide by a length
 * test for a degenerate one first; the division operators do not.
 */
#pragma once
// 3D float vector in left-handed axes: x right, y up, z forward.
#include <cassert>
#include <cmath>
#include "engine/Mathf.h"

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  // With asserts compiled out, any index other than 0 or 1 falls through to z instead of reading
  // outside the struct.
  float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // Dividing by 0 gives infinities or NaN, so callers test the divisor first, as Normalized does.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  friend constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Exact comparison (+0 equals -0); use Approximately for the engine's tolerant equality.
  constexpr bool operator==(const Vector3&) const = default;

  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // A vector of length 1e-5 or less normalises to zero.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : zero();
  }
  void Normalize() { *this = Normalized(); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, since swapping the arguments negates the result: Cross(right, up) is forward (z
  // = 1 * 1 - 0 * 0 = 1), and Cross(up, right) is back.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  // A t outside 0..1 extrapolates: from 2 to 4 with t = 1.5 gives 5. Lerp clamps t first and so
  // stays between a and b.
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
  // Dividing by the squared length means onNormal need not be unit length: (3,4,0) onto (2,0,0)
  // has dot 6 and s = 4, giving 1.5 * (2,0,0) = (3,0,0).
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    float s = Dot(onNormal, onNormal);
    if (s < Mathf::Epsilon) return zero();
    return onNormal * (Dot(v, onNormal) / s);
  }
  // Removes the part of v that Project would return; a near-zero normal defines no plane, so v
  // comes back unchanged.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    float s = Dot(planeNormal, planeNormal);
    if (s < Mathf::Epsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / s);
  }
  // The normal must have unit length, as nothing here divides by it. (1,-1,0) against up has dot
  // -1, giving (1,1,0).
  static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }
  // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
  static float Angle(Vector3 from, Vector3 to) {
    float d = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1 for parallel vectors, where acos would return
    // NaN; the clamp prevents that.
    return std::acos(Mathf::Clamp(Dot(from, to) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // The axis only picks the sign: right to up is +90 about forward and -90 about back. An axis at
  // right angles to the cross product leaves the angle positive.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    float a = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float s = v.SqrMagnitude();
    // The square root is taken only when v is too long: (3,4,0) with a limit of 2.5 has 25 > 6.25
    // and is scaled by 2.5 / 5 to (1.5,2,0).
    if (s > maxLength * maxLength) return v * (maxLength / std::sqrt(s));
    return v;
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.Magnitude();
    // Returning the target itself avoids overshoot and lands exactly on it. The zero test matters
    // for a negative maxDelta, where the first test fails and d / m would divide by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
  }
  // The engine's tolerant equality (squared distance below 9.99999944e-11).
  static bool Approximately(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }
};
