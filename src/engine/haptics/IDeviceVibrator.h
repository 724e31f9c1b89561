#pragma once
// The device's vibration motor as the framework sees it.
#include <cstdint>

class IDeviceVibrator {
 public:
  virtual ~IDeviceVibrator() = default;
  virtual bool HasVibrator() const = 0;
  // Vibrates for the given length; does nothing on a device without a vibrator. May throw.
  virtual void Vibrate(int64_t milliseconds) = 0;
};
