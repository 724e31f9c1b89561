#pragma once
// Single-axis orientation controller: turns the natural forward axis towards a goal direction by a torque
// about the natural x (right) axis.
#include "framework/PidControllerRotationBase.h"

namespace Velbo {

class PidControllerPitch : public PidControllerRotationBase {
 public:
  using PidControllerRotationBase::PidControllerRotationBase;
  using PidControllerRotationBase::Update;

  Vector3 Update(Quaternion q, Vector3 forwardWorld, float deltaTime) { return UpdateAxis(Axis::Pitch, q, forwardWorld, deltaTime); }
  // The goal direction is r applied to the natural forward axis.
  Vector3 Update(Quaternion x, Quaternion r, float deltaTime) override {
    return UpdateAxis(Axis::Pitch, x, r * Vector3::forward(), deltaTime);
  }
};

}  // namespace Velbo
