/*
 * Passes weak and strong buzz requests to one private call on the device. The public methods check
 * the switch first, and a missing device makes the call a no-op. Only exceptions derived from
 * std::exception are caught and handed to OnError.
 */
#include "framework/Vibrator.h"

#include "engine/Log.h"
#include "engine/haptics/DeviceVibrator.h"

namespace Velbo::HyperCasual {

Vibrator& Vibrator::Instance() {
  static Vibrator instance(std::make_unique<DeviceVibrator>());
  return instance;
}

// `enabled` reads the member, which is declared and so filled first; `device_` is already moved
// from.
Vibrator::Vibrator(std::unique_ptr<IDeviceVibrator> device_)
    : device(std::move(device_)), enabled(device && device->HasVibrator()) {}

Vibrator::~Vibrator() = default;

bool Vibrator::VibrationEnabled() const { return readSwitch ? readSwitch() : switchOn; }

// The local copy is updated too, but `readSwitch`, when set, decides what VibrationEnabled
// answers.
void Vibrator::SetEnableVibration(bool on) {
  switchOn = on;
  if (writeSwitch) writeSwitch(on);
}

void Vibrator::VibrateWeak() {
  if (VibrationEnabled()) Vibrate(AndroidWeakDuration);
}

void Vibrator::VibrateStrong() {
  if (VibrationEnabled()) Vibrate(AndroidStrongDuration);
}

void Vibrator::Vibrate(int64_t milliseconds) {
  // Vibrations are not spaced: every request reaches the device.
  try {
    if (device) device->Vibrate(milliseconds);
  } catch (const std::exception& e) {
    Log::Exception(e);
    if (OnError) OnError(e);
  }
}

}  // namespace Velbo::HyperCasual
