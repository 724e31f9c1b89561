/*
 * Adds a jump to the base walker through its step mode and its leg gains. ManualStart copies the
 * configured gains, and BeforeGait then boosts those copies on a press and lets them fade back.
 * MakeStepMode changes stance and stride while the pointer is up, and prevPointerDown carries the
 * pointer's state from one step to the next.
 */
#include "game/men/ManDefaultCtrl5.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "math/MathUtility.h"

TW_REGISTER_COMPONENT(ManDefaultCtrl5)

void ManDefaultCtrl5::ManualStart(IManLevel* level_, const Materials* materials, std::optional<Vector3> rgb) {
  ManDefaultCtrl2::ManualStart(level_, materials, rgb);
  // Working copies, so that a jump can boost the legs without touching the template's gains.
  currentThighPidSettings = settings.thighPid;
  currentShinPidSettings = settings.shinPid;
  for (auto* p : {&thighLPid, &thighRPid}) (*p)->SetSettings(currentThighPidSettings);
  for (auto* p : {&shinLPid, &shinRPid}) (*p)->SetSettings(currentShinPidSettings);
}

ManDefaultCtrl2::StepMode ManDefaultCtrl5::MakeStepMode(bool wasAlive, bool pointerDown) const {
  StepMode mode = ManDefaultCtrl2::MakeStepMode(wasAlive, pointerDown);
  // Releasing the pointer does not end control; it only switches off the assist and the forearms
  // and swaps in the jump values below.
  mode.controlled = wasAlive;
  mode.assist = mode.forearms = pointerDown;
  if (!pointerDown) {
    mode.baseTiltXAngle = settings.jumpBaseTiltXAngle;
    mode.headTiltX = settings.jumpHeadTiltX;
    mode.stanceRatio = settings.legLengthRatioRelease;
    mode.speedFactor = settings.jumpSpeedFactor;
  }
  return mode;
}

void ManDefaultCtrl5::BeforeGait(float deltaTime, bool pointerDown) {
  // Boosted gains fade back to the configured ones (kd is never boosted).
  float k = Mathf::Clamp01(settings.jumpPidDecay * deltaTime);
  auto decay = [k](Velbo::PidSettings& current, const Velbo::PidSettings& target) {
    current.kp += (target.kp - current.kp) * k;
    current.ki += (target.ki - current.ki) * k;
  };
  // Fading comes before the boost, so a fresh boost is at full strength in its first step.
  decay(currentShinPidSettings, settings.shinPid);
  decay(currentThighPidSettings, settings.thighPid);
  if (pointerDown && !prevPointerDown) {
    // The boost follows the fresher foot contact: with a multiplier of 3, land factor 1 gives g =
    // 3, 0.5 gives 2, and 0 gives 1, which means no boost.
    float g = std::fmax(landNormalL.Magnitude(), landNormalR.Magnitude()) * (settings.jumpPidMultiplier - 1) + 1;
    if (g > 1) {
      auto boost = [g](Velbo::PidSettings& current, const Velbo::PidSettings& base) {
        // Scaled from the configured gains, so quick repeated presses do not pile up.
        current.kp = base.kp * g;
        current.ki = base.ki * g;
      };
      boost(currentShinPidSettings, settings.shinPid);
      boost(currentThighPidSettings, settings.thighPid);
    }
  }
}

void ManDefaultCtrl5::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                        Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck) {
  ManDefaultCtrl2::ManualFixedUpdate(deltaTime, pointerDown, deltaRight, deltaUp, roadPose, roadCenter,
                                     goalHeightForDeathCheck);
  // Stored after the base step, so that a BeforeGait run within it still sees the previous step's
  // state.
  prevPointerDown = pointerDown;
}

void ManDefaultCtrl5::ManualUpdate(float deltaTime) { UpdateParts(deltaTime); }
