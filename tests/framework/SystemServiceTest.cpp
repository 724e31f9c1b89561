#include "framework/SystemService.h"

#include <gtest/gtest.h>

#include "framework/StorageTestSupport.h"
#include <unistd.h>

#include <filesystem>

#include "engine/DataDirectory.h"
#include "engine/Resources.h"
#include "engine/input/Screen.h"
#include "engine/platform/LowMemory.h"
#include "engine/render/QualitySettings.h"
#include "engine/Application.h"
#include "framework/AbTestsBase.h"
#include "framework/analytics/Analytics.h"
#include "framework/analytics/CpiTestKit.h"
#include "framework/analytics/FirebaseWrapper.h"
#include "framework/debug/DebugMenuBase.h"
#include "framework/debug/FpsView.h"

using namespace Velbo::HyperCasual;

namespace {
// Stores events and user properties in the order they arrive, so tests can check order and count
// as well as content. It replaces the real analytics, so nothing is written by that route.
class RecordingSink : public SystemService::IAnalyticsSink {
 public:
  std::vector<std::pair<std::string, Json>> events;
  std::vector<std::pair<std::string, std::string>> properties;
  void QueueEvent(const std::string& name, const Json& parameters) override { events.emplace_back(name, parameters); }
  void SetUserProperties(const std::vector<std::pair<std::string, std::string>>& pairs) override {
    properties.insert(properties.end(), pairs.begin(), pairs.end());
  }
};

// Two names share index 1 to provoke slot conflicts, and 150 lies above the allowed limit of 100.
enum class Slot { Colour = 0, Speed = 1, Mode = 1, Extra = 150 };
// The unused parameter carries only the enum type, which lets each enum have its own overload of
// the name table.
constexpr std::array<std::pair<const char*, Slot>, 4> AbTestSlotNames(Slot) {
  return {{{"Colour", Slot::Colour}, {"Speed", Slot::Speed}, {"Mode", Slot::Mode}, {"Extra", Slot::Extra}}};
}

class TestList : public AbTestsBase {
 public:
  // Must be set before CreateEntries, which ends up calling it; calling an empty std::function
  // throws.
  std::function<void(TestList&)> add;
  void FetchAssigned(const SystemService&) override {}
  template <class... A>
  void Add(A&&... a) {
    Set<Slot>(std::forward<A>(a)...);
  }

 protected:
  void OnCreateEntries() override { add(*this); }
};

class SystemServiceTest : public StorageTest {
 protected:
  // Can be called again within one test: the old service is replaced, but the preferences, the
  // sink and the callback count carry over. The fixed seed makes the choice of test groups
  // repeatable.
  SystemService& Start(const SystemService::AbTestEntries& entries = {}) {
    service = std::make_unique<SystemService>();
    service->SetPreferences(*prefs);
    service->SetAnalyticsSink(&sink);
    service->SeedRandom(11);
    service->ManualStart(nullptr, entries, [this] { ++assignCallbacks; });
    return *service;
  }
  std::unique_ptr<SystemService> service;
  RecordingSink sink;
  int assignCallbacks = 0;
};
}  // namespace

TEST_F(SystemServiceTest, FirstStartWritesARecordAndQueuesFirstOpen) {
  LogCapture log;
  SystemService::AbTestEntries entries{SystemService::AbTestEntry{0, "Colour", {"red", "blue"}}};
  Start(entries);
  EXPECT_TRUE(service->FirstStart());
  EXPECT_TRUE(log.Contains("SystemService.ManualStart: refreshRate=60"));
  service->OnLevelStart(true);
  Json stored = Json::parse(prefs->GetString(UserDataStore::Key));
  EXPECT_EQ(stored["msaa"], 1);
  EXPECT_TRUE(stored["vibrationEnabled"].get<bool>());
  EXPECT_TRUE(stored["soundEnabled"].get<bool>());
  EXPECT_TRUE(stored["testGroupAssigned"].get<bool>());
  EXPECT_FALSE(stored["firstOpenTime"].get<std::string>().empty());
  ASSERT_GE(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].first, "vb_first_open");
  EXPECT_TRUE(sink.events[0].second["install_time"].is_number_integer());
  EXPECT_EQ(sink.events[1].first, "level_start");
  EXPECT_EQ(assignCallbacks, 1);
  ASSERT_EQ(sink.properties.size(), 1u);
  EXPECT_EQ(sink.properties[0].first, "test_group_0");
}

TEST_F(SystemServiceTest, SecondStartKeepsGroupsAndSendsNoFirstOpen) {
  SystemService::AbTestEntries entries{SystemService::AbTestEntry{0, "Colour", {"red", "blue"}}};
  Start(entries);
  // Copied by value, because the record it comes from goes away with the service at the next
  // start.
  std::string group = service->Record().testGroupValues.at(0);
  sink.events.clear();
  Start(entries);
  EXPECT_FALSE(service->FirstStart());
  EXPECT_EQ(service->Record().testGroupValues.at(0), group);
  EXPECT_TRUE(sink.events.empty());
  // The callback belongs to the assignment of groups, not to each start, so the count stays at 1
  // after two starts.
  EXPECT_EQ(assignCallbacks, 1);
}

TEST_F(SystemServiceTest, GroupsLandAtTheirSlotIndex) {
  // Slots 0 and 2 stay empty entries. The stored list keeps empty strings for them, so that each
  // group remains at its own index.
  SystemService::AbTestEntries entries(4);
  entries[1] = SystemService::AbTestEntry{1, "Speed", {"fast"}};
  entries[3] = SystemService::AbTestEntry{3, "Mode", {"a", "b"}};
  LogCapture log;
  entries.push_back(SystemService::AbTestEntry{4, "Empty", {}});
  Start(entries);
  EXPECT_EQ(service->Record().testGroupValues,
            (std::vector<std::string>{"", "Speed_fast", "", service->Record().testGroupValues[3]}));
  // With two values the group is drawn at random, so only its prefix is fixed. "Speed" has one
  // value and must give "Speed_fast".
  EXPECT_EQ(service->Record().testGroupValues[3].rfind("Mode_", 0), 0u);
  // An entry without values is reported and gets no group, so the list above still has four
  // elements and not five.
  EXPECT_TRUE(log.Contains("SystemService.InitializeAbTest(): Entry has no value. index=4 prefix=Empty", LogType::Error));
}

TEST_F(SystemServiceTest, TestGroupValuesAndConversions) {
  Start();
  // The record is exposed as const; the test casts that away to plant raw "prefix_value" strings
  // that a normal assignment would not produce.
  auto& record = const_cast<SystemService::SaveData&>(service->Record());
  record.testGroupValues = {"Flag_ON", "Flag_yes", "Num_ 42 ", "Num_4x", "Ratio_0.25"};
  SystemService::AbTestEntry flag{0, "Flag", {"off"}};
  // Upper case "ON" counts as true. "yes" is not recognised as true or false, so the two lines
  // below get whatever default they pass.
  EXPECT_TRUE(service->GetTestGroupBoolValue(flag));
  EXPECT_FALSE(service->GetTestGroupBoolValue(1, "Flag", false));
  EXPECT_TRUE(service->GetTestGroupBoolValue(1, "Flag", true));
  // Blanks around a number are ignored, but trailing text as in "4x" makes the whole value invalid
  // and the default is returned.
  EXPECT_EQ(service->GetTestGroupIntValue(2, "Num", 0), 42);
  EXPECT_EQ(service->GetTestGroupIntValue(3, "Num", 9), 9);
  EXPECT_FLOAT_EQ(service->GetTestGroupFloatValue(4, "Ratio", 0), 0.25f);
  // The slot holds "Flag_ON", and a prefix that does not match is treated as if no value were
  // stored.
  EXPECT_EQ(service->GetTestGroupStringValue(0, "Other", "dflt"), "dflt");
  EXPECT_EQ(service->GetTestGroupStringValue(nullptr, "dflt"), "dflt");
  // Without a stored value the first value of the entry itself acts as the default.
  EXPECT_EQ(service->GetTestGroupStringValue(SystemService::AbTestEntry{7, "Far", {"first"}}), "first");
  EXPECT_FALSE(service->GetTestGroupRawValue(5).has_value());
  EXPECT_TRUE(service->HasTestGroupValue(flag));
  // A stored value that cannot be parsed gives 0 here, and not the entry's own first value "1".
  EXPECT_EQ(service->GetTestGroupIntValue(SystemService::AbTestEntry{3, "Num", {"1"}}), 0);
}

TEST_F(SystemServiceTest, LevelEventsLogTheirTiming) {
  Start();
  service->OnLevelStart(true);
  // 30 frames of 0.02 s make 0.6 s of level time. The log gives the average frame time in
  // milliseconds (20.00), while the event gives it in seconds (0.02).
  for (int i = 0; i < 30; ++i) service->FrameUpdate(0.02f);
  LogCapture log;
  sink.events.clear();
  service->OnLevelEnd(true);
  service->OnPastLevelEnd(true);
  service->OnLevelFail(true);
  service->OnPastLevelFail(false);
  EXPECT_TRUE(log.Contains("LevelEnd: t=0.600 avgFrameTime=20.00"));
  EXPECT_TRUE(log.Contains("LevelFail: t=0.600 avgFrameTime=20.00"));
  // Four calls give three events: the flag passed to each call decides whether it is sent, and the
  // last call passes false.
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].first, "level_end");
  EXPECT_EQ(sink.events[1].first, "vb_past_level_end");
  EXPECT_EQ(sink.events[2].first, "vb_level_fail");
  std::vector<std::string> keys;
  for (auto& [k, v] : sink.events[0].second.items()) keys.push_back(k);
  // The order of the keys is compared too, so the parameters must stay in the order in which they
  // were added.
  EXPECT_EQ(keys, (std::vector<std::string>{"level_time", "avg_frame_time", "total_play_time"}));
  EXPECT_NEAR(sink.events[0].second["avg_frame_time"].get<double>(), 0.02, 1e-6);
  // The next level starts its own timing; the play time goes on.
  service->OnLevelStart(false);
  EXPECT_EQ(service->LevelTime(), 0);
  EXPECT_NEAR(service->Record().totalPlayTime, 0.6, 1e-5);
  EXPECT_NEAR(service->InterstitialTimer(), 0.6f, 1e-5);
}

TEST_F(SystemServiceTest, RefreshRateRoundsHalfToEven) {
  struct Case {
    uint32_t num, den;
    // 60000 / 1001 = 59.94 rounds to 60. The halves go to the even neighbour, 60.5 to 60 and 61.5
    // to 62, and a denominator of 0 gives 0 instead of a division.
    int fps;
  } cases[] = {{60, 1, 60}, {60000, 1001, 60}, {121, 2, 60}, {123, 2, 62}, {144, 1, 144}, {1, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(SystemService::ToFrameRate({c.num, c.den}), c.fps) << c.num << "/" << c.den;
}

TEST_F(SystemServiceTest, ExceptionsAreReportedWithTheirTracePieces) {
  Start();
  std::string trace;
  for (int i = 1; i <= 20; ++i) trace += "line" + std::to_string(i) + "\n";
  LogCapture log;
  service->ReportException("boom", trace);
  ASSERT_EQ(sink.events.back().first, "vb_exception");
  const Json& p = sink.events.back().second;
  EXPECT_EQ(p.size(), 9u);
  EXPECT_EQ(p["message"], "boom");
  EXPECT_EQ(p["trace1"], "line1");
  EXPECT_EQ(p["trace7"], "line7");
  EXPECT_EQ(p["trace8"].get<std::string>().rfind("line8\nline9", 0), 0u);
  EXPECT_TRUE(log.Contains("boom\n\ttrace1: line1\n", LogType::Error));
  // A logged exception reaches the report too, with the stack of the place that logged it.
  Log::Exception("later");
  const Json& logged = sink.events.back().second;
  EXPECT_EQ(logged["message"], "later");
  ASSERT_TRUE(logged.contains("trace1"));
  std::string all;
  for (auto& [k, v] : logged.items()) all += v.get<std::string>() + "\n";
  // Symbolised and demangled, starting at the caller rather than inside the log.
  EXPECT_NE(all.find("testing::Test::Run()"), std::string::npos) << all;
  EXPECT_EQ(all.find("Log::Write"), std::string::npos) << all;
  EXPECT_EQ(all.find("StackTrace::"), std::string::npos) << all;
}

TEST_F(SystemServiceTest, DebugLevelButtonsRunTheGamesActions) {
  Start();
  int moves = 0;
  service->PressNextLevelButton();  // nothing set: nothing happens
  service->OnNextLevelButton = [&] { moves += 1; };
  service->OnPrevLevelButton = [&] { moves -= 10; };
  service->PressNextLevelButton();
  service->PressPrevLevelButton();
  // Each action ran once: 1 - 10 = -9. A press that reached the wrong action or ran twice would
  // give another sum.
  EXPECT_EQ(moves, -9);
}

// Resolution decisions on the headless screen: 1080 x 1920 pixels at 160 dpi, refresh rate 60.
class ResolutionTest : public SystemServiceTest {
 protected:
  void SetUp() override {
    SystemServiceTest::SetUp();
    Screen::SetSize(1080, 1920);
  }
  SystemService& StartAt(float dpi, bool cascadesAllowed = false) {
    service = std::make_unique<SystemService>();
    service->SetPreferences(*prefs);
    service->SetAnalyticsSink(&sink);
    // Set before ManualStart, because start-up already applies the density.
    service->resolutionSettings.defaultUrpDpi = dpi;
    service->resolutionSettings.shadowCascadeEnabled = cascadesAllowed;
    service->ManualStart(nullptr, {});
    return *service;
  }
  static float Ms(float fps) { return 1000 / fps; }
};

TEST_F(ResolutionTest, FastFramesRaiseTheSamplesThenTheCascades) {
  SystemService& s = StartAt(250, true);
  // The density cannot exceed the screen's own.
  ASSERT_FLOAT_EQ(s.ScreenDpi(), s.PhysicalDpi());
  struct Step {
    int msaa;
    bool cascades;
  } steps[] = {{2, false}, {4, false}, {4, true}, {4, true}};
  // Starting from one sample and no cascades, each call at the full refresh rate takes one step: 2
  // samples, 4 samples, then cascades. The fourth call finds nothing left to raise.
  for (const Step& step : steps) {
    s.TryChangeResolution(Ms(60), false);
    EXPECT_EQ(s.MsaaSamples(), step.msaa);
    EXPECT_EQ(s.ShadowCascaded(), step.cascades);
  }
}

TEST_F(ResolutionTest, SlowFramesLowerTheDensityAndAHelpingStepIsFollowedByAnother) {
  SystemService& s = StartAt(160);
  LogCapture log;
  // 20 fps is below 0.4 of the refresh rate: two notches at once.
  s.TryChangeResolution(Ms(20), false);
  EXPECT_NEAR(s.ScreenDpi(), 160 / 1.1f / 1.1f, 0.01);
  EXPECT_TRUE(log.Contains("TryApplyResolution: fps=20.00 dpi: 160 -> 132.2"));
  // Lowering helped (30 fps against 20): one more notch.
  s.TryChangeResolution(Ms(30), false);
  EXPECT_NEAR(s.ScreenDpi(), 160 / 1.1f / 1.1f / 1.1f, 0.01);
  // Lowering did not help (no better than before): the density goes back up.
  s.TryChangeResolution(Ms(30), false);
  EXPECT_NEAR(s.ScreenDpi(), 160 / 1.1f / 1.1f, 0.02);
  EXPECT_EQ(s.MsaaSamples(), 1);
}

TEST_F(ResolutionTest, MeasuredFrameTimesDriveTheDecisions) {
  SystemService& s = StartAt(160);
  s.OnLevelStart(false);
  // 50 ms frames: the down-only decision at 8 s of level time lowers two notches.
  for (int i = 0; i < 159; ++i) s.FrameUpdate(0.05f);
  EXPECT_FLOAT_EQ(s.ScreenDpi(), 160);
  for (int i = 0; i < 11; ++i) s.FrameUpdate(0.05f);
  EXPECT_NEAR(s.ScreenDpi(), 160 / 1.21f, 0.01);
  // The level ends as slow as before: lowering did not help, so the next level goes back up.
  s.OnLevelStart(false);
  EXPECT_NEAR(s.ScreenDpi(), 160 / 1.1f, 0.01);
  // A level at the full frame rate: nothing at 8 s (down only), one step up at its end.
  for (int i = 0; i < 600; ++i) s.FrameUpdate(1 / 60.0f);
  EXPECT_NEAR(s.ScreenDpi(), 160 / 1.1f, 0.01);
  s.OnLevelStart(false);
  EXPECT_NEAR(s.ScreenDpi(), 160, 0.01);
  // A level shorter than the threshold decides nothing.
  for (int i = 0; i < 100; ++i) s.FrameUpdate(0.05f);
  s.OnLevelStart(false);
  EXPECT_NEAR(s.ScreenDpi(), 160, 0.01);
}

TEST_F(ResolutionTest, TheShorterSideNeverFallsBelowItsMinimum) {
  SystemService& s = StartAt(250);
  s.SetPhysicalScreen(1080, 2340, 400);
  // 150 of 400 dpi would make the shorter side 1080 * 150 / 400 = 405 pixels. It is raised to 480,
  // the longer side follows as 2340 * 480 / 1080 = 1040, and the returned density is the one
  // really reached, about 177.8.
  float effective = s.ApplyResolution(150, 1, false);
  EXPECT_EQ(s.RenderWidth(), 480);
  EXPECT_EQ(s.RenderHeight(), 1040);
  EXPECT_NEAR(effective, 400 * 480 / 1080.0, 0.01);
  EXPECT_NEAR(QualitySettings::RenderScale(), 480 / 1080.0, 1e-4);
  // The quality asset is the smallest whose shadow map exceeds the longer rendered side.
  EXPECT_EQ(QualitySettings::Current().shadowMapResolution, 2048);
  EXPECT_EQ(QualitySettings::Current().msaaSamples, 1);
  s.ApplyResolution(400, 3, true);
  EXPECT_EQ(QualitySettings::Current().msaaSamples, 1);  // 3 samples is no valid count
  EXPECT_EQ(QualitySettings::Current().shadowCascades, 2);
  // At the full 400 dpi the longer side is 2340 pixels, too many for a 2048 shadow map, so the
  // next size is taken.
  EXPECT_EQ(QualitySettings::Current().shadowMapResolution, 4096);
  s.resolutionSettings.urpAssets.clear();
  EXPECT_THROW(s.ApplyResolution(400, 1, false), std::runtime_error);
}

TEST(AbTestsBaseTest, SlotRulesAndFaults) {
  LogCapture log;
  TestList list;
  list.add = [](TestList& l) {
    l.Add("Colour", std::vector<std::string>{"red"});
    l.Add("Colour", std::vector<std::string>{"blue"});  // twice: dropped
    l.Add("Speed", std::vector<std::string>{"fast", "slow"});
    // More than one value makes an entry a real test. Two real tests cannot share a slot, so
    // "Speed" stays and "Mode" is reported and dropped.
    l.Add("Mode", std::vector<std::string>{"a", "b", "c"});  // a second real test in slot 1
    l.Add("Unknown", std::vector<std::string>{"x"});
  };
  auto entries = list.CreateEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->prefix, "Colour");
  EXPECT_EQ(entries[0]->values, std::vector<std::string>{"red"});
  EXPECT_EQ(entries[1]->prefix, "Speed");
  EXPECT_TRUE(log.Contains("AB Test Index Duplication: 1: Speed and Mode values:3", LogType::Error));
  // The repeated "Colour" and the unknown name are logged as exceptions, and the entries after
  // them are still processed.
  EXPECT_EQ(log.Count(LogType::Exception), 2);

  TestList far;
  far.add = [](TestList& l) { l.Add("Extra", std::vector<std::string>{"x", "y"}); };
  EXPECT_TRUE(far.CreateEntries().empty());
  EXPECT_TRUE(log.Contains("AB Test index over 100. BUG!", LogType::Error));
}

TEST(AbTestsBaseTest, SettingsGiveWayToARealTestInTheirSlot) {
  LogCapture log;
  TestList list;
  list.add = [](TestList& l) {
    // A single value is a plain setting, not a test, so it gives way when "Speed" brings two
    // values for the same slot.
    l.Add("Mode", std::vector<std::string>{"a"});
    l.Add("Speed", std::vector<std::string>{"fast", "slow"});
  };
  auto entries = list.CreateEntries();
  ASSERT_EQ(entries.size(), 2u);
  // Slot 0 was not filled, but it is kept as an empty entry so that "Speed" stays at index 1.
  EXPECT_FALSE(entries[0].has_value());
  EXPECT_EQ(entries[1]->prefix, "Speed");
  EXPECT_EQ(SystemService::AbTestEntry::CreateBool(2, "B").values, (std::vector<std::string>{"on", "off"}));
}

namespace {

class CountingSound : public Velbo::ISoundManager {
 public:
  int stopAlls = 0;
  int PlaySe(const std::string&, float, bool, bool, float, float, bool) override { return InvalidChannel; }
  void StopAll(bool immediately) override {
    EXPECT_FALSE(immediately);  // the music fades
    ++stopAlls;
  }
};

// The service in a main loop on the virtual clock, with the local advertisement SDK.
class AdPacingTest : public SystemServiceTest {
 protected:
  // Brings the service up inside a loop and runs it for two seconds, which gives start-up and the
  // first interstitial time to finish loading. A test begins with an advertisement ready unless
  // its settings prevent that.
  void StartInLoop(AdSdkStandIn::Settings ads = {}) {
    app = std::make_unique<Application>();
    service = std::make_unique<SystemService>();
    service->SetPreferences(*prefs);
    service->SetAnalyticsSink(&sink);
    service->SetSoundManager(&sound);
    service->SetAdSdk(std::make_unique<AdSdkStandIn>(ads));
    service->ManualStart(nullptr, {});
    app->AddRoot(service.get());
    RunSeconds(2);
    ASSERT_TRUE(service->StartUpDone());
    ASSERT_TRUE(service->InterstitialReady());
  }
  void TearDown() override {
    // The service goes before the application it was added to, and the base class removes the data
    // folder only after both are gone.
    service.reset();
    app.reset();
    SystemServiceTest::TearDown();
  }
  void RunSeconds(double seconds) {
    // The loop compares against the end minus 1e-9, so rounding in the summed frame times does not
    // cost an extra frame.
    double end = Time::UnscaledTime() + seconds;
    while (Time::UnscaledTime() < end - 1e-9) app->RunFrame();
  }
  // Plays until the service has counted `seconds` since the last interstitial.
  void PlayUntilTimer(float seconds) {
    while (service->InterstitialTimer() < seconds) app->RunFrame();
  }
  // Asks for an interstitial with a minimum gap of 60 seconds and runs frames until the routine
  // has ended, so the result can be read right after the call.
  void TryInterstitial() {
    auto id = app->Routines().Start(service->CoTryShowInterstitial(60, "level_end"));
    while (app->Routines().IsRunning(id)) app->RunFrame();
  }
  int Events(const std::string& name) const {
    int n = 0;
    for (const auto& e : sink.events) n += e.first == name;
    return n;
  }
  std::unique_ptr<Application> app;
  CountingSound sound;
};

TEST_F(AdPacingTest, InterstitialsComeAtMostOncePerMinuteOfPlay) {
  StartInLoop();
  PlayUntilTimer(59);
  TryInterstitial();
  // 59 seconds is below the gap. The attempt must also leave the music alone, since no
  // advertisement interrupts the game.
  EXPECT_FALSE(service->LastInterstitialShown());
  EXPECT_EQ(sound.stopAlls, 0);

  PlayUntilTimer(61);
  double before = service->Record().totalPlayTime;
  TryInterstitial();
  EXPECT_TRUE(service->LastInterstitialShown());
  EXPECT_EQ(sound.stopAlls, 1);
  // The advertisement's three seconds counted neither as play nor towards the next one.
  EXPECT_LT(service->InterstitialTimer(), 0.1f);
  EXPECT_LT(service->Record().totalPlayTime - before, 0.1);
  EXPECT_EQ(Events("vb_revenue"), 0);  // the sink stands for analytics here; revenue goes to the queue
}

TEST_F(AdPacingTest, ALevelEndWithoutAnAdvertisementKeepsTheTimerRunning) {
  AdSdkStandIn::Settings s;
  // With no advertisement ever available, StartInLoop would fail its check for a ready
  // interstitial, so the set-up is written out here without that check.
  s.fillRate = 0;
  app = std::make_unique<Application>();
  service = std::make_unique<SystemService>();
  service->SetPreferences(*prefs);
  service->SetAnalyticsSink(&sink);
  service->SetSoundManager(&sound);
  service->SetAdSdk(std::make_unique<AdSdkStandIn>(s));
  service->ManualStart(nullptr, {});
  app->AddRoot(service.get());
  PlayUntilTimer(61);
  TryInterstitial();
  EXPECT_FALSE(service->LastInterstitialShown());
  // A failed attempt does not restart the timer, so the next level end can try again at once.
  EXPECT_GE(service->InterstitialTimer(), 61);
}

TEST_F(AdPacingTest, TheStoreReviewReplacesOneInterstitialOnceItsPlayTimeHasCome) {
  StartInLoop();
  service->reviewRequestTimeInSeconds = 100;
  PlayUntilTimer(101);
  LogCapture log;
  // At 101 seconds both the gap of 60 and the review time of 100 have passed, and the review takes
  // precedence.
  TryInterstitial();
  EXPECT_FALSE(service->LastInterstitialShown());
  EXPECT_EQ(service->GetStoreReview().Requests(), 1);
  EXPECT_EQ(Events("vb_store_review"), 1);
  EXPECT_TRUE(service->Record().reviewRequested);
  EXPECT_TRUE(log.Contains("StoreReview: "));
  EXPECT_TRUE(log.Contains("CoAndroidReview end : NoError"));
  EXPECT_EQ(sound.stopAlls, 0);
  // Never again: the next attempt shows the interstitial.
  TryInterstitial();
  EXPECT_TRUE(service->LastInterstitialShown());
  EXPECT_EQ(service->GetStoreReview().Requests(), 1);
}

TEST_F(AdPacingTest, TheRewardedFlowGoesThroughTheService) {
  StartInLoop();
  // Unlike the interstitial, a rewarded advertisement is not loaded by start-up and has to be
  // requested.
  EXPECT_FALSE(service->RewardedReady());
  service->LoadRewarded();
  RunSeconds(2);
  ASSERT_TRUE(service->RewardedReady());
  auto id = app->Routines().Start(service->CoShowRewarded());
  // The stand-in closes itself after its three seconds without a window: watched, so paid.
  while (app->Routines().IsRunning(id)) app->RunFrame();
  EXPECT_TRUE(service->LastRewardedReceived());
  EXPECT_FALSE(service->AdPlaying());
}

TEST_F(AdPacingTest, OnADeviceInChinaTheAnalyticsBackEndStaysInDummyMode) {
  // "US" is the control case: it shows that the file does get written, so its absence for "CHN"
  // means something. The file is removed on each pass, so the first result cannot leak into the
  // second.
  for (const char* country : {"US", "CHN"}) {
    std::filesystem::remove(dir / FirebaseWrapper::kFileName);
    app = std::make_unique<Application>();
    CpiTestKit kit;
    kit.SetPreferences(*prefs);
    AdSdkStandIn::Settings s;
    s.country = country;
    service = std::make_unique<SystemService>();
    service->SetPreferences(*prefs);
    service->SetAdSdk(std::make_unique<AdSdkStandIn>(s));
    service->ManualStart(&kit, {});
    app->AddRoot(service.get());
    RunSeconds(2);
    ASSERT_TRUE(service->StartUpDone());
    service->OnLevelStart(true);
    RunSeconds(0.1);
    bool written = std::filesystem::exists(dir / FirebaseWrapper::kFileName) &&
                   std::filesystem::file_size(dir / FirebaseWrapper::kFileName) > 0;
    EXPECT_EQ(written, std::string(country) == "US") << country;
    // The queue is emptied in both cases, so events in dummy mode are discarded and do not pile
    // up.
    EXPECT_EQ(service->GetAnalytics()->QueuedCount(), 0u) << country;
    // The service holds a pointer to the kit, a local of this pass, so it has to go first.
    service.reset();
  }
}

TEST_F(SystemServiceTest, TheTapCodeOpensTheDebugMenu) {
  service = std::make_unique<SystemService>();
  service->SetPreferences(*prefs);
  service->SetAnalyticsSink(&sink);
  service->hiddenCommandPassword = "137";
  service->ManualStart(nullptr, {});
  auto& command = service->GetHiddenCommand();
  // Cell centres on a 300 x 300 screen, y up: "1" bottom-left, "3" bottom-right, "7" top-left.
  auto tap = [&](float x, float y) {
    command.OnPointer(true, x, y, 300, 300);
    command.OnPointer(true, x, y, 300, 300);  // held: adds nothing more
    // A digit is added when the press begins, so the release is needed before the next tap can
    // count as a new one.
    command.OnPointer(false, x, y, 300, 300);
  };
  tap(50, 50);
  tap(250, 50);
  EXPECT_EQ(service->DebugMenu(), nullptr);
  tap(150, 150);  // "5" breaks the sequence
  tap(50, 250);
  // The taps so far read 1, 3, 5, 7. They contain the code's digits in order, but the digits must
  // follow each other directly.
  EXPECT_EQ(service->DebugMenu(), nullptr);
  tap(50, 50);
  tap(250, 50);
  tap(50, 250);
  ASSERT_NE(service->DebugMenu(), nullptr);
  EXPECT_TRUE(service->DebugMenu()->Visible());
  EXPECT_TRUE(service->CanvasVisible());
  // Always six test-group lines, whatever the number of tests.
  std::string groups = service->DebugMenu()->TestGroupText();
  EXPECT_EQ(std::count(groups.begin(), groups.end(), '\n'), 6);
  service->DebugMenu()->SetLevelMoveToggle(true);
  EXPECT_TRUE(service->LevelButtonsVisible());
  service->DebugMenu()->Hide();
  service->DebugMenu()->SetLevelMoveToggle(false);
  // The canvas serves both the menu and the level buttons, so this is checked once both are off.
  EXPECT_FALSE(service->CanvasVisible());
}

TEST_F(SystemServiceTest, ALowMemoryNoticeUnloadsCachedResources) {
  Start();
  auto before = Resources::LoadText("Velbo/AdKeys");
  ASSERT_TRUE(before);
  EXPECT_EQ(Resources::LoadText("Velbo/AdKeys"), before);  // cached
  LogCapture log;
  LowMemory::Notify();
  EXPECT_TRUE(log.Contains("low memory", LogType::Warning));
  // Holding the old text in "before" keeps its memory in use, so a newly loaded text cannot land
  // at the same address and pass for the cached one.
  EXPECT_NE(Resources::LoadText("Velbo/AdKeys"), before);  // read again
  // A destroyed service no longer listens.
  service.reset();
  log.Clear();
  LowMemory::Notify();
  EXPECT_FALSE(log.Contains("low memory"));
}

TEST(HiddenCommandTest, WithoutAPasswordNoSequenceMatches) {
  Velbo::HiddenCommand command;
  command.SetPassword("");
  bool matched = false;
  command.onMatch = [&] { matched = true; };
  for (int digit = 0; digit < 9; ++digit) {
    // Visits the centres of all nine cells, three to a row: digit 4 gives x = 150 and y = 150.
    float x = 50 + 100 * (digit % 3), y = 50 + 100 * (digit / 3);
    command.OnPointer(true, x, y, 300, 300);
    command.OnPointer(false, x, y, 300, 300);
  }
  // Off the screen adds nothing either.
  command.OnPointer(true, -5, 400, 300, 300);
  EXPECT_FALSE(matched);
}

TEST(FpsViewTest, TheAverageStartsFromZeroAndApproachesTheFrameRate) {
  FpsView view;
  view.ManualUpdate(1 / 60.0f);
  // The average frame time starts at 0 and takes 5% of each new frame: 0.05 / 60 s reads as 1200
  // fps. The start value fades by a factor of 0.95 per frame and is negligible after 600 more.
  EXPECT_NE(view.Text().find("AVG: 1200.0\n"), std::string::npos) << view.Text();
  for (int i = 0; i < 600; ++i) view.ManualUpdate(1 / 60.0f);
  EXPECT_NE(view.Text().find("AVG: 60.0\n"), std::string::npos) << view.Text();
  // One long frame pulls the spike rate down much more than the average.
  view.ManualUpdate(0.2f);
  float avg = 1 / view.FrameTime();
  // 0.95 / 60 + 0.05 * 0.2 = 0.02583 s, which is 38.7 fps. The spike value reacts far more
  // strongly to the same frame, which alone would be 5 fps, and drops to 7.3.
  EXPECT_NEAR(avg, 38.7, 0.05);
  EXPECT_NE(view.Text().find("SPK: 7.3\n"), std::string::npos) << view.Text();
}

}  // namespace
