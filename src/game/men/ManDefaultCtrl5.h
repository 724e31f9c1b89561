#pragma once
// The ground-score walker with the pointer as a jump control: tense for as long as he lives,
// releasing the pointer crouches him and slows his stride, and pressing it again with a foot on
// the ground stiffens both legs for a moment, which springs him up.
#include "game/men/ManDefaultCtrl2.h"

class ManDefaultCtrl5 : public ManDefaultCtrl2 {
  TW_FIELDS(ManDefaultCtrl5)

 public:
  template <class V>
  void Fields(V& v) {
    ManDefaultCtrl2::Fields(v);
  }
  void ManualStart(IManLevel* level, const Materials* materials, std::optional<Vector3> rgb) override;
  void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp, Quaternion roadPose,
                         Vector3 roadCenter, float goalHeightForDeathCheck) override;
  void ManualUpdate(float deltaTime) override;

  // The leg gains in use (both legs share them), for tests and tools.
  const Velbo::PidSettings& CurrentThighPidSettings() const { return currentThighPidSettings; }
  const Velbo::PidSettings& CurrentShinPidSettings() const { return currentShinPidSettings; }

 protected:
  StepMode MakeStepMode(bool wasAlive, bool pointerDown) const override;
  void BeforeGait(float deltaTime, bool pointerDown) override;
  bool StandUpReflex() const override { return true; }

 private:
  Velbo::PidSettings currentThighPidSettings, currentShinPidSettings;
  bool prevPointerDown = false;
};
