/*
 * Reduces an orientation goal to one signed angle about a single axis and runs the scalar PID on
 * it. UpdateAxis brings the goal direction into the natural frame, measures the angle there and
 * turns the resulting torque back to world space.
 */
#include "framework/PidControllerRotationBase.h"

#include "engine/Log.h"
#include "framework/PidDebug.h"

namespace Velbo {

float PidControllerRotationBase::NormalizeRadian(float x) {
  if (x < -Mathf::PI) return x + 2.0f * Mathf::PI;
  if (x > Mathf::PI) return x - 2.0f * Mathf::PI;
  return x;
}

Vector3 PidControllerRotationBase::UpdateAxis(Axis axis, Quaternion q, Vector3 goalWorld, float deltaTime) {
  Quaternion c = q * Quaternion::Inverse(localToNatural);
  Vector3 g = Quaternion::Inverse(c) * goalWorld.Normalized();
  float angle, m;
  Vector3 torqueAxis;
  const char* name;
  switch (axis) {
    case Axis::Pitch:
      g = g.Normalized();
      // A goal of (0, -1, 1) gives atan2 of equal positive parts, a quarter of π.
      angle = std::atan2(-g.y, g.z);
      // The length of the goal's projection onto the turning plane. It shrinks the error as the
      // goal nears the torque axis, where the angle loses meaning: a goal along x gives no pitch
      // error.
      m = std::sqrt(g.y * g.y + g.z * g.z);
      torqueAxis = Vector3::right();
      name = "Pitch: CZ=";
      break;
    case Axis::Yaw:
      angle = std::atan2(g.x, g.z);
      m = std::sqrt(g.x * g.x + g.z * g.z);
      torqueAxis = Vector3::up();
      name = "Yaw: CZ=";
      break;
    default:
      g = g.Normalized();
      angle = std::atan2(-g.x, g.y);
      m = std::sqrt(g.x * g.x + g.y * g.y);
      torqueAxis = Vector3::forward();
      name = "Roll: CZ=";
      break;
  }
  angle = NormalizeRadian(angle);
  float f = PidController1::Update(0.0f, m * angle, deltaTime);
  if (PidDebug::D == 1) {
    Log::Info(name + PidDebug::Text(c * Vector3::forward()) + " CY=" + PidDebug::Text(c * Vector3::up()) +
              (axis == Axis::Roll ? " GY=" : " GZ=") + PidDebug::Text(goalWorld) + " F=" + PidDebug::Text(f) +
              " M=" + PidDebug::Text(m) + " R=" + PidDebug::Text(angle) + " E=" + PidDebug::Text(state.prevE) +
              " ES=" + PidDebug::Text(state.eSum));
  }
  return c * (torqueAxis * f);
}

}  // namespace Velbo
