#pragma once
// Discrete scalar PID controller: turns the error of one measured value (a joint angle) into a
// control output (a torque magnitude).
#include "framework/IPidController.h"

namespace Velbo {

class PidController1 : public IPidController<float> {
 public:
  explicit PidController1(const PidSettings& settings_) : settings(&settings_) {}
  // The settings are held by pointer: a temporary would dangle.
  explicit PidController1(const PidSettings&& settings_) = delete;

  // x is the measured value, r the goal.
  float Update(float x, float r, float deltaTime) { return state.Step(*settings, started, r - x, deltaTime); }

  PidState<float> State() const override { return state; }
  float ErrorSum() const override { return state.eSum; }
  float PrevError() const override { return state.prevE; }
  void Restore(PidState<float> s) override { state = s; }
  void Reset() override {
    state = {};
    started = false;
  }
  void SetSettings(const PidSettings& s) override { settings = &s; }
  const PidSettings& Settings() const { return *settings; }

 protected:
  PidState<float> state;
  const PidSettings* settings;
  bool started = false;
};

}  // namespace Velbo
