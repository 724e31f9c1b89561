/*
 * Turns the rotation still missing between current and goal orientation into a torque through the
 * shared PID step. With diagnostics off, Update returns right after that step; with PidDebug::D at
 * 1 it takes the same step and also logs its terms.
 */
#include "framework/PidControllerRotation.h"

#include "engine/Log.h"
#include "framework/PidDebug.h"

namespace Velbo {

Vector3 PidControllerRotation::LogWithDebug(Quaternion q) {
  Vector3 result = Quaternion::Log(q);
  if (PidDebug::D == 1) {
    float s = q.x * q.x + q.y * q.y + q.z * q.z;
    if (s != 0.0f) {
      float theta = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f));
      // Shows the turn the short way round: w = -0.5 gives 4.19 radians, logged as -2.09.
      if (theta >= Mathf::PI) theta -= 2.0f * Mathf::PI;
      Log::Info("Log: " + PidDebug::Text(theta) + " " + PidDebug::Text(s) + " " + PidDebug::F4(result) + " " +
                PidDebug::F4(q));
    }
  }
  return result;
}

Vector3 PidControllerRotation::Update(Quaternion x, Quaternion r, float deltaTime, float updateRatio) {
  Quaternion c = x * Quaternion::Inverse(localToNatural);
  // d applied after c gives r, so the error, and with it the torque, is expressed in world axes.
  Quaternion d = r * Quaternion::Inverse(c);
  // Scaling before the step means the integral and derivative see the reduced error too.
  Vector3 e = LogWithDebug(d) * updateRatio;
  if (PidDebug::D != 1) return Step(e, deltaTime);

  // The line shows the previous error and the integral after this update.
  Vector3 prevE = state.prevE;
  Vector3 out = Step(e, deltaTime);
  const PidSettings& s = *settings;
  Log::Warning("T:" + PidDebug::F4(out) + " E:" + PidDebug::F4(prevE) + " -> " + PidDebug::F4(e) +
               "\n\tKP=" + PidDebug::F4(e * s.kp) + "\tKI=" + PidDebug::F4(state.eSum * s.ki) +
               "\tKD=" + PidDebug::F4((e - prevE) * (s.kd / deltaTime)) + "\n\tX=" + PidDebug::F4(c) +
               "\tR=" + PidDebug::F4(r) + "\tDQ=" + PidDebug::F4(d) + "\tES=" + PidDebug::F4(state.eSum) +
               "\n\t\tF=" + PidDebug::F4(c * Vector3::forward()) + "\tGF=" + PidDebug::F4(r * Vector3::forward()) +
               "\n\t\tU=" + PidDebug::F4(c * Vector3::up()) + "\tGU=" + PidDebug::F4(r * Vector3::up()) + "\n");
  return out;
}

}  // namespace Velbo
