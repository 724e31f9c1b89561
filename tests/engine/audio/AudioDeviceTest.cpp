/*
 * Records a short tone with a device that only advances through Update, then reads the sound file
 * and its list of cues back. The files are written when the device is destroyed at the end of the
 * inner block, so the reading has to stay outside that block.
 */
#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace {

// Makes a mono sine with a peak of 8000, well inside the 16-bit range. A quarter second at 8000 Hz
// is 2000 samples.
std::shared_ptr<AudioClip> Tone(float seconds, int rate) {
  std::vector<int16_t> samples((size_t)(seconds * rate));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)std::lround(8000 * std::sin(0.13 * (double)i));
  return std::make_shared<AudioClip>("tone", std::move(samples), 1, rate);
}

// A recording renders on the caller's clock, keeps the cues where they fell and is written out
// when the device closes.
TEST(AudioDeviceRecording, WritesWhatWasHeardWithItsCues) {
  // The process id keeps test runs that go on at the same time from writing to the same file.
  auto file = std::filesystem::temp_directory_path() / ("tw-recording-" + std::to_string(getpid()) + ".wav");
  {
    auto device = AudioDevice::OpenRecording(file.string(), 8000);
    ASSERT_TRUE(device);
    // Declared after the device, so it is destroyed before it.
    AudioSource source;
    source.SetClip(Tone(0.25f, 8000));
    // Half a second of silence comes first, which puts both the cue and the tone at 0.5 s.
    device->Update(0.5);
    device->Cue("start");
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // 30 frames make 0.5 s, twice the length of the tone, so it has ended by itself when the loop
    // is done.
    for (int i = 0; i < 30; ++i) device->Update(1.0 / 60);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.Finished());
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<int16_t> samples;
  int channels = 0, rate = 0;
  std::string error;
  ASSERT_TRUE(AudioClip::DecodeWav(bytes.str(), samples, channels, rate, error)) << error;
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 8000);
  EXPECT_NEAR((double)samples.size(), 2 * 8000, 2);  // 0.5 s and 30 frames of 1/60 s
  auto level = [&](double from, double to) {
    double sum = 0;
    // Left and right samples alternate, so 2 * i picks the left one of each pair.
    for (size_t i = (size_t)(from * 8000); i < (size_t)(to * 8000); ++i) sum += std::abs(samples[2 * i]);
    return sum;
  };
  EXPECT_LT(level(0, 0.5), 1000);  // dither only
  // Spread over the 2000 frames of the tone this is an average of 50 per sample, while the limit
  // for the 4000 silent frames above is 0.25.
  EXPECT_GT(level(0.5, 0.75), 100000);
  std::ifstream cues(file.string() + ".cues.tsv");
  std::string line;
  std::getline(cues, line);
  EXPECT_EQ(line, "0.5\tstart");
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + ".cues.tsv");
}

}  // namespace
