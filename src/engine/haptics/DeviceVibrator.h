#pragma once
// The vibration motor reached through SDL's haptic interface (a phone's vibrator, a game pad's
// rumble). Without one, each vibration is written to the log instead.
#include "engine/haptics/IDeviceVibrator.h"

struct _SDL_Haptic;

class DeviceVibrator : public IDeviceVibrator {
 public:
  DeviceVibrator();
  ~DeviceVibrator() override;
  DeviceVibrator(const DeviceVibrator&) = delete;
  DeviceVibrator& operator=(const DeviceVibrator&) = delete;

  bool HasVibrator() const override { return haptic != nullptr; }
  void Vibrate(int64_t milliseconds) override;

 private:
  _SDL_Haptic* haptic = nullptr;
  bool subsystemStarted = false;
};
