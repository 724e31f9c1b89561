#include "framework/SystemService.h"

#include <gtest/gtest.h>

#include "framework/StorageTestSupport.h"
#include <unistd.h>

#include <filesystem>

#include "engine/DataDirectory.h"
#include "engine/Resources.h"
#include "framework/AbTestsBase.h"

using namespace Velbo::HyperCasual;

namespace {
class RecordingSink : public SystemService::IAnalyticsSink {
 public:
  std::vector<std::pair<std::string, Json>> events;
  std::vector<std::pair<std::string, std::string>> properties;
  void QueueEvent(const std::string& name, const Json& parameters) override { events.emplace_back(name, parameters); }
  void SetUserProperties(const std::vector<std::pair<std::string, std::string>>& pairs) override {
    properties.insert(properties.end(), pairs.begin(), pairs.end());
  }
};

enum class Slot { Colour = 0, Speed = 1, Mode = 1, Extra = 150 };
constexpr std::array<std::pair<const char*, Slot>, 4> AbTestSlotNames(Slot) {
  return {{{"Colour", Slot::Colour}, {"Speed", Slot::Speed}, {"Mode", Slot::Mode}, {"Extra", Slot::Extra}}};
}

class TestList : public AbTestsBase {
 public:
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
  std::string group = service->Record().testGroupValues.at(0);
  sink.events.clear();
  Start(entries);
  EXPECT_FALSE(service->FirstStart());
  EXPECT_EQ(service->Record().testGroupValues.at(0), group);
  EXPECT_TRUE(sink.events.empty());
  EXPECT_EQ(assignCallbacks, 1);
}

TEST_F(SystemServiceTest, GroupsLandAtTheirSlotIndex) {
  SystemService::AbTestEntries entries(4);
  entries[1] = SystemService::AbTestEntry{1, "Speed", {"fast"}};
  entries[3] = SystemService::AbTestEntry{3, "Mode", {"a", "b"}};
  LogCapture log;
  entries.push_back(SystemService::AbTestEntry{4, "Empty", {}});
  Start(entries);
  EXPECT_EQ(service->Record().testGroupValues,
            (std::vector<std::string>{"", "Speed_fast", "", service->Record().testGroupValues[3]}));
  EXPECT_EQ(service->Record().testGroupValues[3].rfind("Mode_", 0), 0u);
  EXPECT_TRUE(log.Contains("SystemService.InitializeAbTest(): Entry has no value. index=4 prefix=Empty", LogType::Error));
}

TEST_F(SystemServiceTest, TestGroupValuesAndConversions) {
  Start();
  auto& record = const_cast<SystemService::SaveData&>(service->Record());
  record.testGroupValues = {"Flag_ON", "Flag_yes", "Num_ 42 ", "Num_4x", "Ratio_0.25"};
  SystemService::AbTestEntry flag{0, "Flag", {"off"}};
  EXPECT_TRUE(service->GetTestGroupBoolValue(flag));
  EXPECT_FALSE(service->GetTestGroupBoolValue(1, "Flag", false));
  EXPECT_TRUE(service->GetTestGroupBoolValue(1, "Flag", true));
  EXPECT_EQ(service->GetTestGroupIntValue(2, "Num", 0), 42);
  EXPECT_EQ(service->GetTestGroupIntValue(3, "Num", 9), 9);
  EXPECT_FLOAT_EQ(service->GetTestGroupFloatValue(4, "Ratio", 0), 0.25f);
  EXPECT_EQ(service->GetTestGroupStringValue(0, "Other", "dflt"), "dflt");
  EXPECT_EQ(service->GetTestGroupStringValue(nullptr, "dflt"), "dflt");
  EXPECT_EQ(service->GetTestGroupStringValue(SystemService::AbTestEntry{7, "Far", {"first"}}), "first");
  EXPECT_FALSE(service->GetTestGroupRawValue(5).has_value());
  EXPECT_TRUE(service->HasTestGroupValue(flag));
  EXPECT_EQ(service->GetTestGroupIntValue(SystemService::AbTestEntry{3, "Num", {"1"}}), 0);
}

TEST_F(SystemServiceTest, LevelEventsLogTheirTiming) {
  Start();
  service->OnLevelStart(true);
  for (int i = 0; i < 30; ++i) service->FrameUpdate(0.02f);
  LogCapture log;
  sink.events.clear();
  service->OnLevelEnd(true);
  service->OnPastLevelEnd(true);
  service->OnLevelFail(true);
  service->OnPastLevelFail(false);
  EXPECT_TRUE(log.Contains("LevelEnd: t=0.600 avgFrameTime=20.00"));
  EXPECT_TRUE(log.Contains("LevelFail: t=0.600 avgFrameTime=20.00"));
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].first, "level_end");
  EXPECT_EQ(sink.events[1].first, "vb_past_level_end");
  EXPECT_EQ(sink.events[2].first, "vb_level_fail");
  std::vector<std::string> keys;
  for (auto& [k, v] : sink.events[0].second.items()) keys.push_back(k);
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
  // A logged exception reaches the report too.
  Log::Exception("later");
  EXPECT_EQ(sink.events.back().second["message"], "later");
}

TEST_F(SystemServiceTest, DebugLevelButtonsRunTheGamesActions) {
  Start();
  int moves = 0;
  service->PressNextLevelButton();  // nothing set: nothing happens
  service->OnNextLevelButton = [&] { moves += 1; };
  service->OnPrevLevelButton = [&] { moves -= 10; };
  service->PressNextLevelButton();
  service->PressPrevLevelButton();
  EXPECT_EQ(moves, -9);
}

TEST(AbTestsBaseTest, SlotRulesAndFaults) {
  LogCapture log;
  TestList list;
  list.add = [](TestList& l) {
    l.Add("Colour", std::vector<std::string>{"red"});
    l.Add("Colour", std::vector<std::string>{"blue"});  // twice: dropped
    l.Add("Speed", std::vector<std::string>{"fast", "slow"});
    l.Add("Mode", std::vector<std::string>{"a", "b", "c"});  // a second real test in slot 1
    l.Add("Unknown", std::vector<std::string>{"x"});
  };
  auto entries = list.CreateEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->prefix, "Colour");
  EXPECT_EQ(entries[0]->values, std::vector<std::string>{"red"});
  EXPECT_EQ(entries[1]->prefix, "Speed");
  EXPECT_TRUE(log.Contains("AB Test Index Duplication: 1: Speed and Mode values:3", LogType::Error));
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
    l.Add("Mode", std::vector<std::string>{"a"});
    l.Add("Speed", std::vector<std::string>{"fast", "slow"});
  };
  auto entries = list.CreateEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries[0].has_value());
  EXPECT_EQ(entries[1]->prefix, "Speed");
  EXPECT_EQ(SystemService::AbTestEntry::CreateBool(2, "B").values, (std::vector<std::string>{"on", "off"}));
}
