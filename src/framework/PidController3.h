#pragma once
// Discrete PID controller of a 3D vector, component by component: turns a position or velocity
// error into a force.
#include "engine/Vector3.h"
#include "framework/IPidController.h"

namespace Velbo {

class PidController3 : public IPidController<Vector3> {
 public:
  explicit PidController3(const PidSettings& settings_) : settings(&settings_) {}
  explicit PidController3(const PidSettings&& settings_) = delete;

  Vector3 Update(Vector3 x, Vector3 r, float deltaTime) { return state.Step(*settings, started, r - x, deltaTime); }

  PidState<Vector3> State() const override { return state; }
  Vector3 ErrorSum() const override { return state.eSum; }
  Vector3 PrevError() const override { return state.prevE; }
  void Restore(PidState<Vector3> s) override { state = s; }
  void Reset() override {
    state = {};
    started = false;
  }
  void SetSettings(const PidSettings& s) override { settings = &s; }

 private:
  PidState<Vector3> state;
  const PidSettings* settings;
  bool started = false;
};

}  // namespace Velbo
