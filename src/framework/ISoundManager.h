#pragma once
// What the game asks of the sound manager: play an effect clip by name, levels in decibels. The
// framework's SoundManager implements it; tests and headless tools can listen in with their own.
#include <string>

namespace Velbo {

class ISoundManager {
 public:
  // The channel index PlaySe returns when nothing was started.
  static constexpr int InvalidChannel = -2147483647;

  virtual ~ISoundManager() = default;
  // The effect channel the clip plays on, or InvalidChannel.
  virtual int PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
                     bool useNativeAudio) = 0;
  // Stops all sound before something else takes the screen: music at once or fading out, effects
  // at once. Listeners that play nothing need not stop anything.
  virtual void StopAll(bool /*immediately*/) {}
};

}  // namespace Velbo
