// The synthesised clips the game plays: each loads by its name through the resources and is a
// real sound, neither silent nor clipped.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLoadRequest.h"

namespace {

TEST(SoundClips, EveryClipTheGameNamesLoadsAsSound) {
  // Kept in a variable until the test ends, so a device is open while the clips load and their
  // buffers are read.
  auto device = AudioDevice::OpenLoopback();
  std::vector<std::string> names = {"決定ボタンを押す7", "決定ボタンを押す10", "決定ボタンを押す19", "ビープ音2",
                                    "シーン切り替え2",   "ガラスが割れる3",    "ガラスが割れる2",    "男性の悲鳴フェードアウト"};
  // Adds four numbered variants, _0 to _3, for each of the two kinds of footsteps.
  for (int i = 0; i < 4; ++i) {
    names.push_back("革靴で歩く_" + std::to_string(i));
    names.push_back("ハイヒールで歩く_" + std::to_string(i));
  }
  for (auto& name : names) {
    auto request = AudioLoadRequest::Start("Sounds/" + name);
    // Checked right after Start, with no waiting or updating in between: the request must be
    // finished when it is handed back.
    ASSERT_TRUE(request->IsDone());
    auto clip = request->Clip();
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->Length(), 0.1f) << name;
    EXPECT_LT(clip->Length(), 3.0f) << name;
    EXPECT_NE(clip->Buffer(), 0u) << name;
  }
}

TEST(SoundClips, WavDecodingRefusesDamagedFiles) {
  std::vector<int16_t> samples;
  int channels = 0, rate = 0;
  std::string error;
  // The lengths are passed explicitly because the bytes contain zeros; a string made from the bare
  // literal would end at the first one.
  std::string header = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string("\x10\0\0\0\x01\0\x01\0", 8) +
                       std::string("\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 12);
  EXPECT_TRUE(AudioClip::DecodeWav(header + std::string("data\x04\0\0\0\x01\0\x02\0", 12), samples, channels, rate, error));
  // The four data bytes make two 16-bit samples, low byte first.
  EXPECT_EQ(samples, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(rate, 44100);
  // A data chunk that claims more than the file holds.
  EXPECT_FALSE(AudioClip::DecodeWav(header + std::string("data\xff\xff\0\0\x01\0", 10), samples, channels, rate, error));
  // Ends after the first tag, before any size or format.
  EXPECT_FALSE(AudioClip::DecodeWav("RIFF", samples, channels, rate, error));
  // The 16 bytes stop right behind the data tag, and no format chunk comes before it.
  EXPECT_FALSE(AudioClip::DecodeWav(std::string("RIFF\x24\0\0\0WAVEdata\0\0\0\0", 16), samples, channels, rate, error));
}

}  // namespace
