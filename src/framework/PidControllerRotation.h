#pragma once
// Discrete PID controller of an orientation: turns the rotation from the current orientation to the
// goal (as a rotation vector) into a world-space torque.
#include "engine/Quaternion.h"
#include "framework/PidControllerBase.h"

namespace Velbo {

class PidControllerRotation : public PidControllerBase<Vector3> {
 public:
  // localToNatural maps the body's own frame to the frame whose orientation is controlled.
  explicit PidControllerRotation(const PidSettings& settings_, Quaternion localToNatural_ = Quaternion::identity())
      : PidControllerBase(settings_), localToNatural(localToNatural_) {}
  PidControllerRotation(const PidSettings&& settings_, Quaternion localToNatural_ = Quaternion::identity()) = delete;

  // x is the current orientation, r the goal; updateRatio scales the error before the PID.
  Vector3 Update(Quaternion x, Quaternion r, float deltaTime, float updateRatio);

 private:
  static Vector3 LogWithDebug(Quaternion q);

  Quaternion localToNatural;
};

}  // namespace Velbo
