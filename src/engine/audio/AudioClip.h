#pragma once
// A decoded sound: 16-bit PCM samples in an OpenAL buffer, with its length in seconds.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AudioClip {
 public:
  // Interleaved samples; needs the audio device's context to be current.
  AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // A 16-bit PCM WAV file (mono or stereo); nullptr when the file is not one (the reason in `error`).
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string* error = nullptr);
  // A 16-bit PCM WAV image in memory; false when the bytes are not one.
  static bool DecodeWav(const std::string& bytes, std::vector<int16_t>& samples, int& channels, int& sampleRate,
                        std::string& error);

  // Writes interleaved samples as a 16-bit PCM WAV file; false when it could not be written.
  static bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int channels,
                       int sampleRate);

  const std::string& Name() const { return name; }
  float Length() const { return length; }
  int Channels() const { return channels; }
  int SampleRate() const { return sampleRate; }
  unsigned Buffer() const { return buffer; }

 private:
  std::string name;
  int channels;
  int sampleRate;
  float length;
  unsigned buffer = 0;
};
