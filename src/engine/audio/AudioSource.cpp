/*
 * Wraps one OpenAL source, which exists only if a context was current at construction. Without
 * one, source stays 0: settings are still remembered for the getters, Play returns false and
 * nothing ever counts as playing or finished. SetClip stops playback, so Play has to follow it.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"

AudioSource::AudioSource() {
  if (!alcGetCurrentContext()) return;
  alGenSources(1, &source);
  // Sounds are not placed in space: the game attenuates by distance itself.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0, 0, 0);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0);
}

// Runs before the clip member is released, so the source no longer holds the buffer when the clip
// may delete it.
AudioSource::~AudioSource() {
  if (source && alcGetCurrentContext()) {
    alSourceStop(source);
    alDeleteSources(1, &source);
  }
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> c) {
  // OpenAL rejects a buffer change on a playing or paused source.
  Stop();
  clip = std::move(c);
  if (source) alSourcei(source, AL_BUFFER, clip ? (ALint)clip->Buffer() : 0);
}

bool AudioSource::Play() {
  if (!source || !clip || !clip->Buffer()) return false;
  alSourcePlay(source);
  started = true;
  return true;
}

void AudioSource::Stop() {
  if (source) alSourceStop(source);
  started = false;
}

bool AudioSource::IsPlaying() const {
  if (!source) return false;
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

bool AudioSource::Finished() const {
  if (!source || !started) return false;
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // The started flag excludes an explicit Stop, which leaves the same OpenAL state as reaching the
  // end. A looping source does not get here by itself.
  return state == AL_STOPPED;
}

float AudioSource::Time() const {
  if (!source) return 0;
  float seconds = 0;
  alGetSourcef(source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void AudioSource::SetLoop(bool l) {
  loop = l;
  if (source) alSourcei(source, AL_LOOPING, l ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetPitch(float p) {
  // Pitch() reports the requested value even where OpenAL receives the floor: 0 is kept as 0 but
  // sent as 0.001.
  pitch = p;
  // OpenAL takes only positive pitches.
  if (source) alSourcef(source, AL_PITCH, std::max(p, 1e-3f));
}

void AudioSource::SetVolume(float linear) {
  volume = linear;
  if (source) alSourcef(source, AL_GAIN, std::max(linear, 0.0f));
}
