/*
 * Opens an OpenAL device with its context and drives the kinds that do not play by themselves.
 * Open tries a recording first if the environment asks for one, then the system's device, then a
 * silent loopback device. For silent and recording devices Update turns game time into whole
 * frames and renders them, which is what moves their sources forward; a plain loopback device
 * advances only through Render. Recorded samples and cues gather in memory and reach the disk in
 * the destructor, so a recording device must be destroyed for its files to appear.
 */
#include "engine/audio/AudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

#include <cmath>
#include <cstdlib>
#include <fstream>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

#ifdef __EMSCRIPTEN__
// Browsers start an audio context suspended until the page is touched, clicked or typed on, and
// count only some events as that gesture: a touch's end and a pointer's release, not its start.
// So every such event resumes the contexts still suspended, until all of them run.
EM_JS(void, ResumeAudioOnGesture, (), {
  var events = ['touchend', 'pointerup', 'mousedown', 'click', 'keydown'];
  function suspended() {
    var list = [];
    for (var id in AL.contexts) {
      var audio = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (audio && audio.state === 'suspended') list.push(audio);
    }
    return list;
  }
  function resume() {
    var list = suspended();
    list.forEach(function(audio) { audio.resume(); });
    // The listeners go only when a gesture finds nothing suspended, since resume() completes later
    // and may not succeed. The capture flag must match the one used when adding, or the removal
    // has no effect.
    if (list.length === 0) events.forEach(function(e) { window.removeEventListener(e, resume, true); });
  }
  events.forEach(function(e) { window.addEventListener(e, resume, true); });
});
#endif

// The context is filled in by the opening functions after construction; the destructor accepts a
// null one.
AudioDevice::AudioDevice(ALCdevice* device_, Kind kind_, int sampleRate_)
    : device(device_), kind(kind_), sampleRate(sampleRate_) {}

AudioDevice::~AudioDevice() {
  if (kind == Kind::Recording && !recordingFile.empty()) {
    if (!AudioClip::WriteWav(recordingFile, recorded, 2, sampleRate))
      Log::Error("Audio: the recording could not be written to " + recordingFile);
    std::ofstream cueFile(recordingFile + ".cues.tsv");
    for (auto& [seconds, label] : cues) cueFile << seconds << '\t' << label << '\n';
  }
  // A context must not be current when it is destroyed. The comparison leaves the current context
  // alone if it belongs to another device.
  if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
  if (context) alcDestroyContext(context);
  if (device) alcCloseDevice(device);
}

std::unique_ptr<AudioDevice> AudioDevice::Open() {
  if (const char* file = std::getenv("TW_AUDIO_RECORD"); file && *file) return OpenRecording(file);
  if (ALCdevice* device = alcOpenDevice(nullptr)) {
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context && alcMakeContextCurrent(context)) {
      ALCint rate = 0;
      alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
      // 48000 stands in when the device reports no usable rate.
      auto result = std::unique_ptr<AudioDevice>(new AudioDevice(device, Kind::System, rate > 0 ? rate : 48000));
      result->context = context;
#ifdef __EMSCRIPTEN__
      ResumeAudioOnGesture();
#endif
      Log::Info(std::string("Audio: playing through ") + alcGetString(device, ALC_DEVICE_SPECIFIER));
      return result;
    }
    // The context goes before its device, because OpenAL will not close a device that still has
    // contexts.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
  }
  // Missing audio must never stop the game: sources then play into a device nobody hears.
  Log::Warning("Audio: no audio device could be opened; sound plays silently.");
  return OpenLoopbackDevice(22050, Kind::Silent);
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate) {
  return OpenLoopbackDevice(sampleRate, Kind::Loopback);
}

#ifdef __EMSCRIPTEN__
// The browser's OpenAL plays through WebAudio only; it has no loopback extension.
std::unique_ptr<AudioDevice> AudioDevice::OpenLoopbackDevice(int, Kind) {
  Log::Error("Audio: the loopback device is not available in the browser.");
  return nullptr;
}

void AudioDevice::Render(int16_t*, int) {}

void AudioDevice::Reset() {}
#else
std::unique_ptr<AudioDevice> AudioDevice::OpenLoopbackDevice(int sampleRate, Kind kind) {
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) {
    Log::Error("Audio: the loopback device could not be opened.");
    return nullptr;
  }
  // Name and value pairs ended by 0. Signed 16-bit stereo must agree with the buffers used for
  // rendering, which hold two int16_t per frame; HRTF is turned off so that the output is not
  // filtered for headphones.
  const ALCint attributes[] = {ALC_FORMAT_TYPE_SOFT,     ALC_SHORT_SOFT, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FREQUENCY,            sampleRate,     ALC_HRTF_SOFT,            ALC_FALSE,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    Log::Error("Audio: the loopback context could not be created.");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  auto result = std::unique_ptr<AudioDevice>(new AudioDevice(device, kind, sampleRate));
  result->context = context;
  return result;
}
#endif

std::unique_ptr<AudioDevice> AudioDevice::OpenRecording(const std::string& file, int sampleRate) {
  auto device = OpenLoopbackDevice(sampleRate, Kind::Recording);
  if (device) {
    // Set after opening because the destructor reads it: an empty name means that nothing is
    // written out.
    device->recordingFile = file;
    if (!file.empty()) Log::Info("Audio: recording what is heard into " + file);
  }
  return device;
}

void AudioDevice::Cue(const std::string& label) {
  // Two samples make a frame, so 96000 recorded samples at 48000 Hz put the cue at 1.0 s. The
  // position moves only when Update renders, so cues noted between two updates share a time.
  if (kind == Kind::Recording) cues.emplace_back((double)recorded.size() / 2 / sampleRate, label);
}

void AudioDevice::Update(double seconds) {
  // Written as !(seconds > 0) so that NaN is rejected along with zero and negative times.
  if ((kind != Kind::Silent && kind != Kind::Recording) || !(seconds > 0)) return;
  pendingSeconds += seconds;
  int frames = (int)std::floor(pendingSeconds * sampleRate);
  if (frames <= 0) return;
  // The unrendered fraction is carried over so that output keeps pace with the game's clock: at
  // 22050 Hz a step of 1/60 s is 367.5 frames, of which 367 are rendered now and half a frame
  // waits for the next call.
  pendingSeconds -= (double)frames / sampleRate;
  scratch.resize((size_t)frames * 2);
  // Silent devices render too, although the samples are discarded: rendering is what lets their
  // sources play on and finish.
  Render(scratch.data(), frames);
  if (kind == Kind::Recording) recorded.insert(recorded.end(), scratch.begin(), scratch.end());
}

#ifndef __EMSCRIPTEN__
void AudioDevice::Render(int16_t* out, int frames) {
  // A system device is drained by its own driver, so out is left untouched for it.
  if (kind == Kind::System || frames <= 0) return;
  alcRenderSamplesSOFT(device, out, frames);
}
#endif

std::vector<int16_t> AudioDevice::Render(int frames) {
  // The vector starts zeroed, so a system device yields silence here; a negative count yields an
  // empty result.
  std::vector<int16_t> out((size_t)std::max(frames, 0) * 2);
  Render(out.data(), frames);
  return out;
}

// Acts on the listener of the current context, not on a context chosen through this object.
void AudioDevice::SetMasterGain(float gain) { alListenerf(AL_GAIN, gain); }

#ifndef __EMSCRIPTEN__
void AudioDevice::Reset() {
  // The other kinds hold no system output that could need re-opening.
  if (kind == Kind::System && !alcResetDeviceSOFT(device, nullptr)) Log::Warning("Audio: the device could not be reset.");
}
#endif
