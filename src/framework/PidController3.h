#pragma once
// Discrete PID controller of a 3D vector, component by component: turns a position or velocity
// error into a force.
#include "engine/Vector3.h"
#include "framework/PidControllerBase.h"

namespace Velbo {

class PidController3 : public PidControllerBase<Vector3> {
 public:
  explicit PidController3(const PidSettings& settings_) : PidControllerBase(settings_) {}
  explicit PidController3(const PidSettings&& settings_) = delete;

  Vector3 Update(Vector3 x, Vector3 r, float deltaTime) { return Step(r - x, deltaTime); }
};

}  // namespace Velbo
