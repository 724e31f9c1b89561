#pragma once
// Discrete PID controller of an orientation: turns the rotation from the current orientation to the
// goal (as a rotation vector) into a world-space torque.
#include "engine/Quaternion.h"
#include "framework/IPidController.h"

namespace Velbo {

class PidControllerRotation : public IPidController<Vector3> {
 public:
  // localToNatural maps the body's own frame to the frame whose orientation is controlled.
  explicit PidControllerRotation(const PidSettings& settings_, Quaternion localToNatural_ = Quaternion::identity())
      : localToNatural(localToNatural_), settings(&settings_) {}
  PidControllerRotation(const PidSettings&& settings_, Quaternion localToNatural_ = Quaternion::identity()) = delete;

  // x is the current orientation, r the goal; updateRatio scales the error before the PID.
  Vector3 Update(Quaternion x, Quaternion r, float deltaTime, float updateRatio);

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
  static Vector3 LogWithDebug(Quaternion q);

  Quaternion localToNatural;
  const PidSettings* settings;
  PidState<Vector3> state;
  bool started = false;
};

}  // namespace Velbo
