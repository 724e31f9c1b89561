// The level heard: a man walking a campaign level under the autopilot, the level's sounds going
// through the sound manager into a recording device on the game's clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/audio/AudioDevice.h"
#include "framework/SoundManager.h"
#include "game/LevelRunner.h"

namespace {

TEST(LevelSound, FootstepsAreHeardAtTheRateHeWalks) {
  auto device = AudioDevice::OpenRecording("", 24000);
  ASSERT_TRUE(device);
  Application app;
  Node node("SoundManager");
  auto* sound = node.AddComponent<Velbo::SoundManager>();
  sound->ManualStart(device.get());
  app.AddRoot(sound);
  LevelRunner::Options options;
  options.soundManager = sound;
  options.randomSeed = 1;
  LevelRunner runner(app, options);
  runner.autopilot.emplace();
  ASSERT_TRUE(runner.Load("Levels/Campaign/Level01"));
  runner.RunUntilEnd(6);
  app.RemoveRoot(sound);

  std::vector<double> steps;
  for (auto& [t, label] : device->Cues())
    if (label.rfind("革靴で歩く_", 0) == 0) steps.push_back(t);
  ASSERT_GE(steps.size(), 10u);
  double rate = (steps.size() - 1) / (steps.back() - steps.front());
  EXPECT_GT(rate, 1.5);
  EXPECT_LT(rate, 8.0);
  // Every step is heard: its first 10 ms stand above the 10 ms before it.
  const auto& heard = device->Recorded();
  auto level = [&](double from) {
    double sum = 0;
    for (int i = (int)(from * 24000); i < (int)((from + 0.01) * 24000); ++i) sum += (double)heard[2 * i] * heard[2 * i];
    return 10 * std::log10(sum + 1);
  };
  for (double t : steps) {
    if (t > 0.02) {
      EXPECT_GT(level(t) - level(t - 0.01), 3) << t;
    }
  }
}

}  // namespace
