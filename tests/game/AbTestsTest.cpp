/*
 * Checks how test groups are drawn, stored and read back as settings. A service is started over a
 * preferences record, or over none, with the slots that CreateEntries lists; FetchAssigned then
 * takes the service's groups, and the version getters answer from them. A group is text such as
 * "Light_31", a prefix and a value, and its place in the list is its slot.
 */
#include "game/AbTests.h"

#include <gtest/gtest.h>

#include "framework/StorageTestSupport.h"

#include <filesystem>

#include "engine/DataDirectory.h"
#include "engine/Resources.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "framework/UserDataStore.h"

using Velbo::HyperCasual::SystemService;
using Velbo::HyperCasual::SystemServiceSaveData;
using Velbo::HyperCasual::UserDataStore;

namespace {
// Each test calls Start once and then asks the getters of `tests` or looks at the service's
// record.
class AbTestsTest : public StorageTest {
 protected:

  // A service started over a stored record with these groups (none: a first start).
  SystemService& Start(std::optional<std::vector<std::string>> groups, uint32_t seed = 1) {
    if (groups) {
      SystemServiceSaveData record(250, false);
      // Marks the groups as already drawn, so that the service keeps them instead of drawing new
      // ones.
      record.testGroupAssigned = true;
      record.testGroupValues = *groups;
      prefs->SetString(UserDataStore::Key, ToJson(record).dump());
    }
    service = std::make_unique<SystemService>();
    // The order matters: the preferences and the seed must be in place before ManualStart, which
    // loads the record and may draw groups, and FetchAssigned can only read the groups after that.
    service->SetPreferences(*prefs);
    service->SeedRandom(seed);
    service->ManualStart(nullptr, tests.CreateEntries());
    tests.FetchAssigned(*service);
    return *service;
  }

  std::unique_ptr<SystemService> service;
  AbTests tests;
};
}  // namespace

TEST_F(AbTestsTest, ActiveSlotsAreTheRealTestsAndTheLastSettings) {
  // Capturing starts before CreateEntries, because that call writes the list checked at the end.
  LogCapture log;
  auto entries = tests.CreateEntries();
  ASSERT_EQ(entries.size(), 6u);
  std::vector<std::string> prefixes;
  // A slot without an entry would show up as an empty prefix, not crash the test.
  for (auto& e : entries) prefixes.push_back(e ? e->prefix : "");
  EXPECT_EQ(prefixes, (std::vector<std::string>{"LevelTable", "Light", "SettingsIcon", "Vibration", "Sound", "Enemy"}));
  EXPECT_TRUE(log.Contains("[Active AB Tests]\n0\tLevelTable\n1\tLight\n2\tSettingsIcon\n3\tVibration\n4\tSound\n5\tEnemy"));
}

TEST_F(AbTestsTest, FirstStartDrawsOneValuePerSlot) {
  LogCapture log;
  Start(std::nullopt, 7);
  const auto& groups = service->Record().testGroupValues;
  ASSERT_EQ(groups.size(), 6u);
  const char* prefixes[] = {"LevelTable_", "Light_", "SettingsIcon_", "Vibration_", "Sound_", "Enemy_"};
  // rfind with position 0 looks only at the start of the text, so 0 means that the group begins
  // with its slot's prefix.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(groups[i].rfind(prefixes[i], 0), 0u) << groups[i];
  EXPECT_EQ(groups[2], "SettingsIcon_29");
  EXPECT_EQ(groups[4], "Sound_21");
  EXPECT_TRUE(service->Record().testGroupAssigned);
  // Fixed settings in slots held by other prefixes give their defaults.
  EXPECT_EQ(tests.CameraVersion(), 20);
  EXPECT_EQ(tests.DeathConditionVersion(), 8);
  EXPECT_EQ(tests.LevelIndexViewVersion(), 0);
  EXPECT_EQ(tests.LevelCompleteVersion(), 8);
  EXPECT_EQ(tests.SettingsIconVersion(), 29);
  EXPECT_EQ(tests.SoundVersion(), 21);
  // The draw may give either value, so the test does not depend on which one the seed picks.
  EXPECT_TRUE(tests.EnemyVersion() == 11 || tests.EnemyVersion() == 12);
  EXPECT_EQ(groups[0], "LevelTable_" + tests.LevelTableName());
}

TEST_F(AbTestsTest, StoredGroupsAreReadAndNeverRedrawn) {
  Start(std::vector<std::string>{"LevelTable_30", "Light_31", "SettingsIcon_29", "Vibration_24", "Sound_21"});
  EXPECT_EQ(tests.LevelTableName(), "30");
  EXPECT_EQ(tests.LightVersion(), 31);
  EXPECT_EQ(tests.VibrationVersion(), 24);
  // Written before the Enemy test existed: its default.
  EXPECT_EQ(tests.EnemyVersion(), 11);
  // Still five groups for six slots: the missing one is neither drawn nor filled in.
  EXPECT_EQ(service->Record().testGroupValues.size(), 5u);
}

TEST_F(AbTestsTest, ForeignOrUnparsableValuesGiveDefaults) {
  // Slot 0 holds another test's prefix, so the level table falls back to "27"; empty and
  // unparsable slots fall back too, and the valid last slot is still read.
  Start(std::vector<std::string>{"Camera_5", "", "SettingsIcon_x", "", "", "Enemy_12"});
  EXPECT_EQ(tests.LevelTableName(), "27");
  EXPECT_EQ(tests.LightVersion(), 0);
  EXPECT_EQ(tests.SettingsIconVersion(), 0);  // the form without a default falls back to 0
  EXPECT_EQ(tests.EnemyVersion(), 12);
}
