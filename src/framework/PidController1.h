#pragma once
// Discrete scalar PID controller: turns the error of one measured value (a joint angle) into a
// control output (a torque magnitude).
#include "framework/PidControllerBase.h"

namespace Velbo {

class PidController1 : public PidControllerBase<float> {
 public:
  explicit PidController1(const PidSettings& settings_) : PidControllerBase(settings_) {}
  explicit PidController1(const PidSettings&& settings_) = delete;

  // x is the measured value, r the goal.
  float Update(float x, float r, float deltaTime) { return Step(r - x, deltaTime); }
};

}  // namespace Velbo
