/*
 * Opens SDL's first haptic device once at construction and plays simple rumbles on it, or logs
 * each request if none is usable.
 */
#include "engine/haptics/DeviceVibrator.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Log.h"

DeviceVibrator::DeviceVibrator() {
  subsystemStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  if (subsystemStarted && SDL_NumHaptics() > 0) {
    haptic = SDL_HapticOpen(0);
    // A device that cannot rumble is closed again and treated as no vibrator.
    if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
      SDL_HapticClose(haptic);
      haptic = nullptr;
    }
  }
  if (haptic)
    Log::Info(std::string("Vibration: through ") + SDL_HapticName(0));
  else
    Log::Info("Vibration: no vibrator on this device; vibrations are logged.");
}

DeviceVibrator::~DeviceVibrator() {
  if (haptic) SDL_HapticClose(haptic);
  // Balances only a successful start, after the device is closed.
  if (subsystemStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void DeviceVibrator::Vibrate(int64_t milliseconds) {
  if (!haptic) {
    Log::Info("Vibrate " + std::to_string(milliseconds) + " ms");
    return;
  }
  // Clamping precedes the unsigned cast, which would turn -1 into a huge length; 90000 ms becomes
  // 60000.
  auto length = (Uint32)std::clamp<int64_t>(milliseconds, 0, 60000);
  if (SDL_HapticRumblePlay(haptic, 0.8f, length) != 0)
    throw std::runtime_error(std::string("Vibration failed: ") + SDL_GetError());
}
