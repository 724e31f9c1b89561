#pragma once
// One OpenAL source: plays a clip with a volume (linear gain), pitch and loop flag.
#include <memory>

class AudioClip;

class AudioSource {
 public:
  AudioSource();
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void SetClip(std::shared_ptr<const AudioClip> clip);
  const AudioClip* Clip() const { return clip.get(); }
  // False when there is nothing to play (no clip, or no audio device behind the source).
  bool Play();
  void Stop();
  bool IsPlaying() const;
  // Played through to its end since the last Play (OpenAL reports a finished source as stopped at
  // position 0, which a play position alone cannot tell from one not yet begun).
  bool Finished() const;
  // Play position in seconds.
  float Time() const;
  void SetLoop(bool loop);
  bool Loop() const { return loop; }
  void SetPitch(float pitch);
  float Pitch() const { return pitch; }
  void SetVolume(float linear);
  float Volume() const { return volume; }

 private:
  unsigned source = 0;
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool started = false;
  float pitch = 1;
  float volume = 1;
};
