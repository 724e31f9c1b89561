#pragma once
// The memory and gains every PID controller keeps, with the IPidController operations on them;
// the controllers add their own Update.
#include "framework/IPidController.h"

namespace Velbo {

template <class T>
class PidControllerBase : public IPidController<T> {
 public:
  explicit PidControllerBase(const PidSettings& settings_) : settings(&settings_) {}
  // The settings are held by pointer: a temporary would dangle.
  explicit PidControllerBase(const PidSettings&& settings_) = delete;

  PidState<T> State() const override { return state; }
  T ErrorSum() const override { return state.eSum; }
  T PrevError() const override { return state.prevE; }
  void Restore(PidState<T> s) override { state = s; }
  void Reset() override {
    state = {};
    started = false;
  }
  void SetSettings(const PidSettings& s) override { settings = &s; }
  const PidSettings& Settings() const { return *settings; }

 protected:
  // One PID step on the error e = goal − measured value.
  T Step(T e, float deltaTime) { return state.Step(*settings, started, e, deltaTime); }

  PidState<T> state;
  const PidSettings* settings;
  bool started = false;
};

}  // namespace Velbo
