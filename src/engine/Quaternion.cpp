/*
 * Builds, blends and takes apart rotations. Bases, view directions and direction pairs become
 * quaternions, with LookRotation ending in FromBasis or, when its inputs are parallel, in
 * FromToRotation. Slerp and RotateTowards only choose a fraction and leave the blending to
 * SlerpUnclamped. Log and Exp work in radians, while EulerAngles and RotateTowards use degrees.
 */
#include "engine/Quaternion.h"

// Each branch takes the root of a sum that is well above zero for its case, so the divisions by s
// stay accurate. For a half turn about x, m00 = 1 and m11 = m22 = -1: the trace is -1, the second
// branch gives s = 4 and q = (1, 0, 0, 0).
Quaternion Quaternion::FromBasis(Vector3 a, Vector3 b, Vector3 c) {
  // Matrix columns a, b, c; Shepperd's method.
  float m00 = a.x, m10 = a.y, m20 = a.z;
  float m01 = b.x, m11 = b.y, m21 = b.z;
  float m02 = c.x, m12 = c.y, m22 = c.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(up, f);
  // Only f has unit length here, so a very short or zero `up` also ends in this branch.
  if (r.SqrMagnitude() < 1e-12f) {
    // Up parallel to forward: turn +z onto forward by the shortest way.
    return FromToRotation(Vector3::forward(), f);
  }
  r = r.Normalized();
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

// The cross product carries the sine and 1 + d the cosine part, which after normalising is the
// half-angle form. From +x to +y, c = (0, 0, 1) and d = 0 give (0, 0, 0.707, 0.707), a quarter
// turn about z.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized(), b = to.Normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  float d = Vector3::Dot(a, b);
  if (d < -0.999999f) {
    // Opposite directions: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    // When `from` lies along x the first cross product vanishes, so y supplies the axis.
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    axis = axis.Normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  Vector3 c = Vector3::Cross(a, b);
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Vector3 Quaternion::EulerAngles() const {
  // Rotation matrix entries of R = Ry * Rx * Rz.
  float m12 = 2.0f * (y * z - w * x);
  float m02 = 2.0f * (x * z + w * y);
  float m22 = 1.0f - 2.0f * (x * x + y * y);
  float m10 = 2.0f * (x * y + w * z);
  float m11 = 1.0f - 2.0f * (x * x + z * z);
  float m00 = 1.0f - 2.0f * (y * y + z * z);
  float m20 = 2.0f * (x * z - w * y);
  // Rounding can push the entry slightly past 1, where asin would give NaN.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx), ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: put the whole remaining turn into y.
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  auto wrap = [](float rad) {
    float d = rad * Mathf::Rad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping b makes the blend take the shorter way.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close to d = 1 the sine below approaches zero, so nearly equal rotations are blended linearly.
  if (d > 0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1.0f - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

// Blends components in a straight line, so the turning speed varies slightly over t, unlike in
// Slerp.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  // Angle gives 0 for nearly equal rotations too; returning here avoids dividing by it.
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a maxDegrees of 30, t is 1/3; the cap at 1 prevents overshooting.
  return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::Log(Quaternion q) {
  Vector3 v{q.x, q.y, q.z};
  float s = v.SqrMagnitude();
  if (s == 0.0f) return Vector3::zero();
  float theta = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f));
  // Turns past half a circle become negative, which reverses the vector: 270 degrees about an axis
  // becomes 90 about its opposite.
  if (theta >= Mathf::PI) theta -= 2.0f * Mathf::PI;
  return v * (theta / std::sqrt(s));
}

Quaternion Quaternion::Exp(Vector3 v) {
  float a = v.Magnitude();
  // A zero vector has no axis and would divide zero by zero below.
  if (a == 0.0f) return identity();
  float s = std::sin(a * 0.5f) / a;
  return {v.x * s, v.y * s, v.z * s, std::cos(a * 0.5f)};
}
