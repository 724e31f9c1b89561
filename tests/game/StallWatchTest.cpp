#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/ArticulationBody.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/Player.h"
#include "game/StallWatch.h"
#include "game/men/ManDefault.h"

namespace {

struct WatchStep {
  float seconds;
  bool pressing;
  float progress;
  bool stalled;
};

// Steps of 0.5 s through one watch with the default settings (60 s, 1 % of the course).
void Play(const std::vector<WatchStep>& steps) {
  StallWatch watch;
  watch.Reset(0.2f);
  int i = 0;
  for (const WatchStep& s : steps) {
    bool stalled = false;
    for (float t = 0; t < s.seconds - 1e-4f; t += 0.5f) stalled = watch.Update(0.5f, s.pressing, s.progress);
    EXPECT_EQ(stalled, s.stalled) << "step " << i;
    ++i;
  }
}

TEST(StallWatch, CountsPressedSecondsWithoutProgress) {
  // Pressing in one place: stuck at 60 s, not before.
  Play({{59.5f, true, 0.2f, false}, {0.5f, true, 0.2f, true}});
  // A little creep forwards is no progress; a full step starts the count again.
  Play({{50, true, 0.209f, false}, {0.5f, true, 0.211f, false}, {59, true, 0.211f, false}, {1, true, 0.211f, true}});
  // Going back and forth beyond the step does not count either: only a new best does.
  Play({{20, true, 0.1f, false}, {20, true, 0.205f, false}, {20, true, 0.15f, true}});
  // Time lying limp does not count.
  Play({{40, true, 0.2f, false}, {100, false, 0.2f, false}, {19.5f, true, 0.2f, false}, {0.5f, true, 0.2f, true}});
}

// The man as he was found wedged on the third level's left bank at the bend, 55 % along the course:
// both feet planted, the right one crossed over and up the bank. His right foot waited for the left
// to catch up in phase; the left, planted, could not swing, so its measured phase speed had wound
// far below zero and its goal stayed a third of a loop ahead. Held on, he pushed for tens of
// thousands of seconds without getting further, and the level never ended.
struct Wedge {
  Vector3 hips;
  Quaternion rotation;
  // Joint positions of head, thighs, lower legs, upper arms and forearms (left before right).
  ArticulationBody::ReducedSpace joints[9];
  ManDefault::GaitState gait;
};
const Wedge kWedged = {{3.43118286f, 1.7334733f, 36.158474f},
                       {0.135485783f, 0.294667721f, -0.0286716465f, 0.945511758f},
                       {{0.627921164f, 0.150810122f, -0.574311018f},
                        {-0.44071877f, 0.642943203f, 0.129962727f},
                        {-0.353786439f, -0.600867629f, -0.071260795f},
                        ArticulationBody::ReducedSpace(0.618684292f),
                        ArticulationBody::ReducedSpace(1.59379041f),
                        {-0.386383206f, 0.0312130954f, 0.576130748f},
                        {-0.380344421f, -0.0617615059f, -0.491418302f},
                        ArticulationBody::ReducedSpace(-0.161186501f),
                        ArticulationBody::ReducedSpace(-0.15852648f)},
                       {-16.657f, 0.001f, -0.104f, 0.327f}};

// The third level with its man placed as found wedged, and a finger held on him.
class WedgedMan : public testing::Test {
 protected:
  void SetUp() override {
    app.hooks.pollInput = [] { return true; };
    runner = std::make_unique<LevelRunner>(app, LevelRunner::Options{});
    app.hooks.pollInput = [this] {
      Input::BeginFrame();
      Input::InjectPointer(7, true, {270, 336});
      runner->PollInput();
      return true;
    };
    ASSERT_TRUE(runner->Load("Levels/Campaign/Level03"));
    level = runner->GetLevel();
    man = dynamic_cast<ManDefault*>(level->GetPlayer()->GetMan());
    ASSERT_NE(man, nullptr);
    // The walk he was wedged with: the swinging foot's grip fading slowly and a quicker, weaker
    // stride. Today's man walks out of this pose; the test is of the level giving up on a man who
    // does not.
    ManDefault::Settings& s = man->settings;
    s.landFactorDecay = 1.4686586f;
    s.baseCycleSpeed = 2.1369224f;
    s.tiltCycleSpeedFactor = 1.6530024f;
    s.assistThrustPid.kp = 523.93005f;
    s.hipsPid.kd = 47.298553f;
    s.tiltX = 11;
    s.relaxSpeed = 0.92f;
    man->Warp(kWedged.hips, kWedged.rotation);
    ManPart* parts[] = {man->head,      man->thighL,    man->thighR,   man->lowerLegL, man->lowerLegR,
                        man->upperArmL, man->upperArmR, man->forearmL, man->forearmR};
    for (int i = 0; i < 9; ++i) parts[i]->Body()->SetJointPosition(kWedged.joints[i]);
    // The first touch starts the gait afresh; the wound-up phase memory comes after it.
    runner->RunUntilEnd(0.05);
    man->SetGait(kWedged.gait);
    start = level->Progress();
  }
  Application app;
  std::unique_ptr<LevelRunner> runner;
  Level* level = nullptr;
  ManDefault* man = nullptr;
  float start = 0;
};

// Held on, he stays wedged: the level gives up on him after its stall time of pressing and ends as
// lost, neither crashed nor cleared, so that it is played again at once.
TEST_F(WedgedMan, HeldOnTheLevelEndsAsLost) {
  LogCapture logs;
  double began = Time::GameTime();
  EXPECT_TRUE(runner->RunUntilEnd(level->stallWatch.stallSeconds + 5));
  EXPECT_NEAR(Time::GameTime() - began, level->stallWatch.stallSeconds, 1);
  EXPECT_FALSE(level->Cleared());
  EXPECT_FALSE(level->PlayerCrashed());
  EXPECT_TRUE(man->Alive());
  EXPECT_LT(level->Progress(), start + 0.01f);
  EXPECT_TRUE(logs.Contains("Level: no progress for 60 s of pressing; the level is failed.", LogType::Warning));
  EXPECT_EQ(runner->EndWait(), 0.0);
}

}  // namespace
