#pragma once
// What the game asks of the sound manager: play an effect clip by name, levels in decibels. The
// framework's SoundManager implements it; tests and headless tools can listen in with their own.
#include <string>

namespace Velbo {

class ISoundManager {
 public:
  virtual ~ISoundManager() = default;
  virtual void PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
                      bool useNativeAudio) = 0;
  // Stops all sound before something else takes the screen: music fades out over
  // `musicFadeSeconds`, effects stop at once. Listeners that play nothing need not stop anything.
  virtual void StopAll(float /*musicFadeSeconds*/) {}
};

}  // namespace Velbo
