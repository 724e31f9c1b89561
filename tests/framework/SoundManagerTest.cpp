/*
 * Plays clips through the sound manager on a loopback device and checks channel choice, loudness,
 * fades, loading and the clip cache. A replaced loader returns generated tones, failed requests or
 * requests held open by the test. Each simulated frame updates the manager and then renders the
 * same length of audio into one growing buffer. Tests read the channel state directly or measure
 * the level of a time window in that buffer. Settings that the manager needs at its start must be
 * made before Start().
 */
#include "framework/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLoadRequest.h"

using Velbo::SoundManager;

namespace {

constexpr int Rate = 48000;
constexpr float Step = 1.0f / 60;

// A load that finishes only when the test says so.
struct HeldRequest : AudioLoadRequest {
  // The test fills in the clip and then sets done, so the request reports done only once its clip
  // is in place.
  bool IsDone() const override { return done; }
};

// The sound manager on a loopback device, its clips made in memory: every name is a 1 kHz tone
// of 0.25 amplitude, as long as `lengths` says (1 s by default).
class SoundManagerTest : public ::testing::Test {
 protected:
  // The manager is created here but not started, so a test can still change the channel count,
  // clip lengths or sound switch. The loader is replaced at this point, before anything can be
  // requested.
  void SetUp() override {
    device = AudioDevice::OpenLoopback(Rate);
    ASSERT_TRUE(device);
    manager = node.AddComponent<SoundManager>();
    manager->loader = [this](const std::string& path) { return Load(path); };
    logListener = Log::AddListener([this](LogType type, const std::string& m) {
      if (type == LogType::Error) errors.push_back(m);
    });
  }
  // The listener captures this fixture, so it must be removed before the fixture is destroyed.
  void TearDown() override { Log::RemoveListener(logListener); }

  void Start() { manager->ManualStart(device.get()); }

  std::shared_ptr<AudioLoadRequest> Load(const std::string& path) {
    // Drops everything up to the first slash. Without a slash, find returns npos and npos + 1
    // wraps to 0, so the whole path is kept.
    std::string name = path.substr(path.find('/') + 1);
    ++loads[name];
    // Held names are looked up first and return the same request each time. A missing name gives a
    // finished request with neither clip nor type name, and a wrong asset gives one with only a
    // type name.
    if (held.count(name)) return held[name];
    auto request = std::make_shared<AudioLoadRequest>();
    request->done = true;
    if (missing.count(name)) return request;
    if (notAudio.count(name)) {
      request->assetTypeName = "Texture2D";
      return request;
    }
    float length = lengths.count(name) ? lengths[name] : 1.0f;
    request->clip = Tone(name, length);
    return request;
  }

  static std::shared_ptr<AudioClip> Tone(const std::string& name, float seconds) {
    std::vector<int16_t> samples((size_t)(seconds * Rate));
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = (int16_t)std::lround(0.25 * 32767 * std::sin(2 * M_PI * 1000.0 * (double)i / Rate));
    return std::make_shared<AudioClip>(name, std::move(samples), 1, Rate);
  }

  // One frame: the manager's update, then the frame's worth of output.
  void Frame(float dt = Step) {
    // The manager runs first, so what it starts or changes is heard in this frame's block. At the
    // default step the block is 48000 / 60 = 800 samples per channel.
    manager->ManualUpdate(dt);
    auto block = device->Render((int)std::lround(dt * Rate));
    heard.insert(heard.end(), block.begin(), block.end());
  }
  void Run(double seconds) {
    for (int i = 0, n = (int)std::lround(seconds / Step); i < n; ++i) Frame();
  }
  // Level in dB of the left channel over [from, to) seconds of what was heard.
  double HeardDb(double from, double to) const {
    // The buffer interleaves left and right, so it holds half as many sample pairs as values, and
    // the left channel sits at the even indices.
    size_t a = (size_t)(from * Rate), b = std::min((size_t)(to * Rate), heard.size() / 2);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += (double)heard[2 * i] * heard[2 * i];
    // This is the mean square in steps of the 16-bit output, so 0 dB is one step. A sine with a
    // peak of 8192 has an RMS of about 5793, or 75 dB. The 1e-12 floor keeps pure silence at -120
    // dB instead of taking the logarithm of 0.
    return 10 * std::log10(std::max(sum / std::max<size_t>(b - a, 1), 1e-12));
  }
  double Elapsed() const { return (double)heard.size() / 2 / Rate; }

  std::unique_ptr<AudioDevice> device;
  Node node{"SoundManager"};
  SoundManager* manager = nullptr;
  std::map<std::string, float> lengths;
  std::map<std::string, std::shared_ptr<HeldRequest>> held;
  std::set<std::string> missing, notAudio;
  std::map<std::string, int> loads;
  std::vector<std::string> errors;
  std::vector<int16_t> heard;
  int logListener = 0;
};

TEST_F(SoundManagerTest, StartBuildsNamedChannelsAndSetsInstance) {
  manager->seChannelCount = 3;
  Start();
  std::vector<std::string> names;
  for (auto& child : node.Children()) names.push_back(child->Name());
  // The two music channels come before the effect channels among the children, and only the number
  // of effect channels is configurable.
  EXPECT_EQ(names, (std::vector<std::string>{"BgmChannel0", "BgmChannel1", "SeChannel0", "SeChannel1", "SeChannel2"}));
  EXPECT_EQ(SoundManager::Instance, manager);
  manager->OnDestroy();
  // The global pointer is cleared at once, while the channel nodes go only when destroyed nodes
  // are flushed.
  EXPECT_EQ(SoundManager::Instance, nullptr);
  Node::FlushDestroyed();
  EXPECT_EQ(node.ChildCount(), 0);
}

TEST_F(SoundManagerTest, EffectTakesTheChannelThatEndsFirst) {
  lengths = {{"a", 1.0f}, {"b", 0.5f}, {"c", 0.5f}, {"d", 2.0f}};
  Start();
  // Loaded first: a clip still loading would end "now".
  manager->Preload(std::vector<std::string>{"a", "b", "c", "d"}, false);
  Frame();
  for (const char* n : {"a", "b", "c", "d"}) manager->PlaySe(n, 0, false, true, 1, 0, false);
  // The four clips end after 1, 0.5, 0.5 and 2 seconds on channels 0 to 3. Channels 1 and 2 tie
  // for the earliest end, and the lower index wins.
  EXPECT_EQ(manager->PlaySe("e", 0, false, true, 1, 0, false), 1);
}

TEST_F(SoundManagerTest, SameNameRestartsOnItsChannelEvenWithFreeOnes) {
  Start();
  EXPECT_EQ(manager->PlaySe("a", 0, false, true, 1, 0, false), 0);
  EXPECT_EQ(manager->PlaySe("b", 0, false, true, 1, 0, false), 1);
  EXPECT_EQ(manager->PlaySe("a", 0, false, true, 1, 0, false), 0);
  // Without stopSame the same name takes a free channel.
  EXPECT_EQ(manager->PlaySe("a", 0, false, false, 1, 0, false), 2);
  // Channels 0 and 2 hold the clip now. The restart on channel 0 gave its earlier reference back,
  // or the count would be 3.
  EXPECT_EQ(manager->Clips().Find("a")->referenceCount, 2);
}

TEST_F(SoundManagerTest, NothingPlaysAtOrBelowSilenceOrWhenEveryChannelLoops) {
  Start();
  EXPECT_EQ(manager->PlaySe("a", -80, false, true, 1, 0, false), SoundManager::InvalidChannel);
  manager->seVolume = -10;
  // The effect volume is added before the comparison: -70 - 10 = -80 is refused, while -69 - 10 =
  // -79 plays.
  EXPECT_EQ(manager->PlaySe("a", -70, false, true, 1, 0, false), SoundManager::InvalidChannel);
  EXPECT_EQ(manager->PlaySe("a", -69, false, true, 1, 0, false), 0);
  // Three loops take channels 1 to 3 and the fourth replaces the one-shot on channel 0. A looping
  // channel is not given up for a new effect, so the next request finds no channel.
  for (const char* n : {"l0", "l1", "l2", "l3"}) manager->PlaySe(n, 0, true, true, 1, 0, false);
  EXPECT_EQ(manager->PlaySe("x", 0, false, true, 1, 0, false), SoundManager::InvalidChannel);
  // The invalid index may be passed back.
  manager->StopSe(SoundManager::InvalidChannel, 0);
  manager->SetSeVolume(SoundManager::InvalidChannel, 0);
  manager->SetSePitch(SoundManager::InvalidChannel, 2);
  manager->StopAllLoopSe();
  EXPECT_EQ(manager->PlaySe("x", 0, false, true, 1, 0, false), 0);
}

// Silence on the device is its dither, below one step of the 16-bit output (0 dB here).

// Levels heard on the device against the levels asked for, relative to a full-scale play.
TEST_F(SoundManagerTest, HeardLevelsFollowTheDecibels) {
  Start();
  manager->PlaySe("ref", 0, false, true, 1, 0, false);
  Run(0.5);
  // The window skips the first 0.1 s and the last 0.05 s, so starting and stopping do not affect
  // the level.
  double reference = HeardDb(0.1, 0.45);
  manager->StopAllSe();
  struct Case {
    float volume, master, se;
  };
  // Volumes in decibels add up: 0 with master -3 and effects -9 must be heard at -12.
  const Case cases[] = {{-6, 0, 0}, {-12, 0, 0}, {-20, 0, 0}, {-6, -6, 0}, {0, -3, -9}, {-40, 0, 0}};
  for (const Case& c : cases) {
    manager->masterVolume = c.master;
    manager->seVolume = c.se;
    double start = Elapsed();
    manager->PlaySe("tone", c.volume, false, true, 1, 0, false);
    Run(0.5);
    manager->StopAllSe();
    EXPECT_NEAR(HeardDb(start + 0.1, start + 0.45) - reference, c.volume + c.master + c.se, 0.1)
        << c.volume << " " << c.master << " " << c.se;
  }
}

TEST_F(SoundManagerTest, OneShotEndsAndGivesItsClipBack) {
  lengths["short"] = 0.2f;
  Start();
  int channel = manager->PlaySe("short", 0, false, true, 1, 0, false);
  Run(0.1);
  EXPECT_TRUE(manager->SeChannels()[channel]->Playing);
  Run(0.2);
  EXPECT_FALSE(manager->SeChannels()[channel]->Busy());
  EXPECT_EQ(manager->Clips().Find("short")->referenceCount, 0);
  // The clip ended at 0.2 s, so this window must hold only the silence after it.
  EXPECT_LT(HeardDb(0.25, 0.3), 0);
}

TEST_F(SoundManagerTest, DelayedPlayStartsAfterItsDelay) {
  Start();
  int channel = manager->PlaySe("a", 0, false, true, 1, 0.5f, false);
  Run(0.4);
  EXPECT_TRUE(manager->SeChannels()[channel]->playRequested);
  Run(0.2);
  EXPECT_TRUE(manager->SeChannels()[channel]->Playing);
  EXPECT_LT(HeardDb(0, 0.4), 0);
  // The window starts 50 ms after the delay of 0.5 s, which leaves room for the start to fall on a
  // frame boundary.
  EXPECT_GT(HeardDb(0.55, 0.6), 60);
}

TEST_F(SoundManagerTest, LoadingClipStartsWhenLoadedAndAFailedOneNeverPlays) {
  held["slow"] = std::make_shared<HeldRequest>();
  missing.insert("gone");
  notAudio.insert("picture");
  Start();
  int slow = manager->PlaySe("slow", 0, false, true, 1, 0, false);
  EXPECT_TRUE(manager->IsClipLoading("slow"));
  EXPECT_FALSE(manager->IsClipLoading("never asked"));
  // Still loading: ends "now", so it is the first channel a full pool gives up.
  EXPECT_EQ(manager->SeChannels()[slow]->EstimatedEndTime, manager->Now());
  Run(0.2);
  EXPECT_TRUE(manager->SeChannels()[slow]->playRequested);
  // The manager has to notice the finished load by itself in its next update, since the play
  // request is not repeated.
  held["slow"]->clip = Tone("slow", 1);
  held["slow"]->done = true;
  Frame();
  EXPECT_TRUE(manager->SeChannels()[slow]->Playing);

  int gone = manager->PlaySe("gone", 0, false, true, 1, 0, false);
  int picture = manager->PlaySe("picture", 0, false, true, 1, 0, false);
  Frame();
  EXPECT_FALSE(manager->SeChannels()[gone]->Busy());
  EXPECT_FALSE(manager->SeChannels()[picture]->Busy());
  EXPECT_EQ(manager->Clips().Find("gone")->referenceCount, 0);
  // The two failures are sorted because their order in the log is not part of what is tested.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{"can't load asset name=gone", "the asset is not AudioClip type=Texture2D"}));
  // Once the error is known, a request does nothing and is not logged again.
  manager->PlaySe("gone", 0, false, true, 1, 0, false);
  Frame();
  EXPECT_EQ(errors.size(), 2u);
  // The failed entry stays in the cache, so the second request finds the known error and does not
  // call the loader again.
  EXPECT_EQ(loads["gone"], 1);
}

TEST_F(SoundManagerTest, FadeOutFallsLinearlyInDecibelsAndStops) {
  Start();
  // It loops because the clip lasts 1 s and would otherwise end before the fade does.
  int channel = manager->PlaySe("a", 0, true, true, 1, 0, false);
  Run(0.5);
  double reference = HeardDb(0.1, 0.45);
  manager->StopSe(channel, 1.0f);  // 0 dB to -80 dB in 1 s: -20 dB a quarter of the way
  double start = Elapsed();
  Run(1.1);
  // The fade falls 80 dB per second, so a 20 ms window spans 1.6 dB. It is centred on the quarter
  // point to average near -20.
  EXPECT_NEAR(HeardDb(start + 0.24, start + 0.26) - reference, -20, 1.0);
  EXPECT_NEAR(HeardDb(start + 0.49, start + 0.51) - reference, -40, 1.0);
  EXPECT_FALSE(manager->SeChannels()[channel]->Busy());
}

TEST_F(SoundManagerTest, MusicCrossFadesWithOverlapAndFollowsWithout) {
  Start();
  manager->PlayBgm("one", 0, true, 0, 0, 0, false);
  Run(0.5);
  EXPECT_EQ(manager->BgmName(), "one");
  EXPECT_TRUE(manager->BgmLooping());
  // Fade-out 1 s, overlap 0: the new track waits for the old one to fade out.
  manager->PlayBgm("two", 0, true, 1, 0, 0, false);
  // The tracks alternate between the two music channels: "one" plays on 0, "two" on 1 and "three"
  // on 0 again.
  SoundManager::Channel& two = manager->BgmChannel(1);
  Run(0.9);
  EXPECT_TRUE(two.playRequested);
  EXPECT_TRUE(manager->BgmChannel(0).Playing);
  Run(0.2);
  EXPECT_TRUE(two.Playing);
  EXPECT_FALSE(manager->BgmChannel(0).Busy());
  // Overlap equal to the fade-out: both play together from the start.
  manager->PlayBgm("three", 0, true, 1, 1, 1, false);
  Frame();
  EXPECT_TRUE(manager->BgmChannel(0).Playing);
  EXPECT_TRUE(two.Playing);
  EXPECT_EQ(manager->BgmName(), "three");
  // The same name again with ignoreSame changes nothing.
  manager->PlayBgm("three", 0, true, 1, 1, 1, true);
  // A restart would have moved the track to channel 1 and made 0 the next index.
  EXPECT_EQ(manager->NextBgmChannelIndex(), 1);
}

TEST_F(SoundManagerTest, FadeInKeepsRisingToFullScale) {
  Start();
  manager->PlayBgm("m", -40, true, 0, 1, 0, false);  // 40 dB per second from -80
  Run(1.5);
  // The fade-in time sets a rate, not an end point: from -80 to -40 in 1 s is 40 dB per second.
  // After 1.5 s the faded volume is -80 + 60 = -20, above the requested -40, and it stops rising
  // at 0.
  EXPECT_NEAR(manager->BgmChannel(0).fadedVolume, -20, 0.5);
  Run(1.0);
  EXPECT_EQ(manager->BgmChannel(0).fadedVolume, 0);
}

TEST_F(SoundManagerTest, ReservedMusicWaitsForTheCurrentToEnd) {
  lengths["first"] = 0.5f;
  Start();
  manager->PlayBgm("first", 0, false, 0, 0, 0, false);
  manager->ReserveBgm("next", 0, true, 0, false);
  Run(0.3);
  // A reserved track sits paused on the other channel until the current one ends at 0.5 s.
  EXPECT_TRUE(manager->BgmChannel(1).paused);
  Run(0.4);
  EXPECT_FALSE(manager->BgmChannel(1).paused);
  Frame();
  EXPECT_TRUE(manager->BgmChannel(1).Playing);
  EXPECT_EQ(manager->BgmName(), "next");
}

TEST_F(SoundManagerTest, StopAllFadesTheMusicOrCutsIt) {
  Start();
  manager->PlayBgm("m", 0, true, 0, 0, 0, false);
  manager->PlaySe("a", 0, true, true, 1, 0, false);
  Frame();
  manager->StopAll(false);
  EXPECT_FALSE(manager->SeChannels()[0]->Busy());
  Run(0.4);
  // Effects are cut at once, but the music is still fading after 0.4 s and gone by 0.55 s.
  EXPECT_TRUE(manager->BgmPlaying());
  Run(0.15);
  EXPECT_FALSE(manager->BgmPlaying());

  manager->PlayBgm("m", 0, true, 0, 0, 0, false);
  Frame();
  manager->StopAll(true);
  // Even an immediate stop takes effect in an update, not in the call itself.
  EXPECT_TRUE(manager->BgmPlaying());
  manager->ManualUpdate(0);  // a step of 0 leaves the infinite fade waiting
  EXPECT_TRUE(manager->BgmPlaying());
  EXPECT_EQ(manager->BgmChannel(0).fadedVolume, 0);
  Frame();
  EXPECT_FALSE(manager->BgmPlaying());
}

TEST_F(SoundManagerTest, CacheKeepsTheMostRecentClipsAndNeverOneInUse) {
  manager->seChannelCount = 1;
  held["loading"] = std::make_shared<HeldRequest>();
  Start();
  manager->Preload("loading", false);
  manager->PlaySe("kept", 0, true, true, 1, 0, false);  // loops on the only channel
  for (int i = 0; i < 40; ++i) manager->Preload("clip" + std::to_string(i), false);
  Frame();
  // 42 clips were requested and 32 remain. The looping and the loading clip cannot be dropped,
  // which leaves 30 places for the most recent others, clip10 to clip39.
  EXPECT_EQ(manager->Clips().Count(), 32);
  auto names = manager->Clips().RankedNames();
  EXPECT_EQ(names.front(), "clip39");
  EXPECT_NE(std::find(names.begin(), names.end(), "kept"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "loading"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "clip9"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "clip10"), names.end());
  // A request moves a clip to the front, so it outlives the others.
  manager->Preload("clip10", false);
  EXPECT_EQ(manager->Clips().RankedNames().front(), "clip10");
  manager->UnloadUnused();
  // A clip in use or still loading survives an explicit unload too, and the more recently
  // requested one comes first.
  EXPECT_EQ(manager->Clips().RankedNames(), (std::vector<std::string>{"kept", "loading"}));
  EXPECT_EQ(loads["kept"], 1);
}

TEST_F(SoundManagerTest, SoundSwitchOffSilencesEverything) {
  bool on = true;
  manager->soundEnabled = [&on] { return on; };
  Start();
  manager->PlaySe("a", 0, true, true, 1, 0, false);
  Run(0.3);
  on = false;
  Run(0.3);
  EXPECT_GT(HeardDb(0.1, 0.3), 60);
  // The switch mutes the output without stopping the channel, so the loop keeps running and can be
  // heard again if the switch is turned on.
  EXPECT_LT(HeardDb(0.35, 0.6), 0);
  EXPECT_TRUE(manager->SeChannels()[0]->Playing);
}

TEST(SoundManagerDecibels, ConvertsBothWays) {
  EXPECT_FLOAT_EQ(SoundManager::ToDecibel(1), 0);
  EXPECT_NEAR(SoundManager::ToDecibel(0.5f), -6.0206f, 1e-4);
  // Zero and negative amplitudes give the lowest finite float, where the logarithm alone would
  // give minus infinity or NaN.
  EXPECT_EQ(SoundManager::ToDecibel(0), -3.4028235e38f);
  EXPECT_EQ(SoundManager::ToDecibel(-1), -3.4028235e38f);
  EXPECT_NEAR(SoundManager::FromDecibel(-20), 0.1f, 1e-7);
}

}  // namespace
