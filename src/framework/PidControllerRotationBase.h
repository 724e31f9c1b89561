#pragma once
// Base of the single-axis orientation controllers: a scalar PID on the angle between one natural
// axis and a goal direction, whose output is a torque about another natural axis.
#include "engine/Quaternion.h"
#include "framework/PidController1.h"

namespace Velbo {

class PidControllerRotationBase : public PidController1 {
 public:
  explicit PidControllerRotationBase(const PidSettings& settings_, Quaternion localToNatural_ = Quaternion::identity())
      : PidController1(settings_), localToNatural(localToNatural_) {}
  PidControllerRotationBase(const PidSettings&& settings_, Quaternion localToNatural_ = Quaternion::identity()) = delete;

  using PidController1::Update;
  virtual Vector3 Update(Quaternion x, Quaternion r, float deltaTime) = 0;

  // One wrap into [-π, π]: below -π gains 2π, above π loses 2π (no loop).
  static float NormalizeRadian(float x);

 protected:
  enum class Axis { Pitch, Yaw, Roll };
  // Steps the scalar controller towards goalWorld and returns the torque about the natural axis.
  Vector3 UpdateAxis(Axis axis, Quaternion q, Vector3 goalWorld, float deltaTime);

  Quaternion localToNatural;
};

}  // namespace Velbo
