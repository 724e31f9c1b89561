#pragma once
// The game's way to the device vibrator: the system service implements it, adding the player's
// on/off switch in front of the process-wide vibrator.
namespace Velbo::HyperCasual {

class IVibrator {
 public:
  virtual ~IVibrator() = default;
  virtual bool HasVibrator() const = 0;
  virtual bool VibrationEnabled() const = 0;
  virtual void SetEnableVibration(bool enabled) = 0;
  virtual void VibrateWeak() = 0;
  virtual void VibrateStrong() = 0;
};

}  // namespace Velbo::HyperCasual
