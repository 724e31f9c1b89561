#pragma once
// Single-axis orientation controller: turns the natural up axis towards a goal direction by a torque
// about the natural z (forward) axis.
#include "framework/PidControllerRotationBase.h"

namespace Velbo {

class PidControllerRoll : public PidControllerRotationBase {
 public:
  using PidControllerRotationBase::PidControllerRotationBase;
  using PidControllerRotationBase::Update;

  Vector3 Update(Quaternion q, Vector3 upWorld, float deltaTime) { return UpdateAxis(Axis::Roll, q, upWorld, deltaTime); }
  // The goal direction is r applied to the natural up axis.
  Vector3 Update(Quaternion x, Quaternion r, float deltaTime) override {
    return UpdateAxis(Axis::Roll, x, r * Vector3::up(), deltaTime);
  }
};

}  // namespace Velbo
