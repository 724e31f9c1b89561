#pragma once
// The OpenAL output: a device and its context, made current for the process. Opening the system's
// device falls back to a device of our own that renders into nothing, so a machine without sound
// still runs every source as if it were heard. A loopback device renders on request instead, which
// lets tests and tools record what would be heard faster than real time. With TW_AUDIO_RECORD
// set to a file name, the device opened for the game is a recording one: it renders on the game's
// clock into that WAV file, with the cues (when each clip began) beside it in FILE.cues.tsv.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// OpenAL's own names for its device and context types.
struct ALCdevice_struct;
struct ALCcontext_struct;

class AudioDevice {
 public:
  enum class Kind { System, Silent, Loopback, Recording };

  // The system's default device, else the silent one (said once in the log).
  static std::unique_ptr<AudioDevice> Open();
  // Renders only when asked (Render), stereo 16-bit at the given rate.
  static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate = 48000);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  Kind GetKind() const { return kind; }
  int SampleRate() const { return sampleRate; }
  // Renders on the game's clock into a 16-bit stereo WAV file, written out when the device closes
  // (kept in memory only when `file` is empty).
  static std::unique_ptr<AudioDevice> OpenRecording(const std::string& file, int sampleRate = 48000);
  // What a recording device has rendered so far (interleaved stereo), and its cues: output
  // position in seconds and label.
  const std::vector<int16_t>& Recorded() const { return recorded; }
  const std::vector<std::pair<double, std::string>>& Cues() const { return cues; }
  // Advances a silent or recording device by `seconds` of output, so its sources play on and end.
  void Update(double seconds);
  // Renders `frames` stereo frames (interleaved left, right) of a loopback or silent device.
  void Render(int16_t* out, int frames);
  std::vector<int16_t> Render(int frames);
  // Gain of everything heard (the listener's gain), 1 = as played, 0 = muted.
  void SetMasterGain(float gain);
  // Notes a label at the current output position of a recording (nothing otherwise).
  void Cue(const std::string& label);
  // Re-opens the output with its current configuration (after another program held it).
  void Reset();

 private:
  AudioDevice(ALCdevice_struct* device, Kind kind, int sampleRate);
  static std::unique_ptr<AudioDevice> OpenLoopbackDevice(int sampleRate, Kind kind);

  ALCdevice_struct* device = nullptr;
  ALCcontext_struct* context = nullptr;
  Kind kind;
  int sampleRate;
  double pendingSeconds = 0;
  std::vector<int16_t> scratch;
  std::string recordingFile;
  std::vector<int16_t> recorded;
  std::vector<std::pair<double, std::string>> cues;
};
