#pragma once
// The process-wide vibrator: turns weak and strong buzzes into vibration lengths for the device,
// behind the player's on/off switch. A failing device call is logged and reported, never thrown.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "framework/IVibrator.h"

class IDeviceVibrator;

namespace Velbo::HyperCasual {

class Vibrator : public IVibrator {
 public:
  // The single instance on the device's own vibrator, created at the first call.
  static Vibrator& Instance();
  // A vibrator on a given device (tests, tools).
  explicit Vibrator(std::unique_ptr<IDeviceVibrator> device);
  ~Vibrator() override;

  int AndroidWeakDuration = 16;
  int AndroidStrongDuration = 125;
  // Told of every failure of a vibration call.
  std::function<void(const std::exception&)> OnError;
  // The player's saved switch: read and written through these when set, else kept here.
  std::function<bool()> readSwitch;
  std::function<void(bool)> writeSwitch;

  // The device has a vibrator (its answer at creation).
  bool Enabled() const { return enabled; }

  bool HasVibrator() const override { return enabled; }
  bool VibrationEnabled() const override;
  void SetEnableVibration(bool on) override;
  // Vibrate only while the switch is on.
  void VibrateWeak() override;
  void VibrateStrong() override;

 private:
  void Vibrate(int64_t milliseconds);

  std::unique_ptr<IDeviceVibrator> device;
  bool enabled;
  bool switchOn = true;
};

}  // namespace Velbo::HyperCasual
