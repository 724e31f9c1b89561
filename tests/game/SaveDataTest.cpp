/*
 * Exercises the saved game's rules for money, men and items, and its JSON form. Saves are built by
 * calls or read from JSON text, then checked through queries and the JSON written back. Some
 * queries change the save: asking for the men creates their list, and an item query turns old
 * unlock flags into list entries. The order of the calls within a test therefore matters.
 */
#include "game/SaveData.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/Log.h"

using Item = SaveData::Item;

namespace {
// Keys come out in the object's own iteration order, so comparing them with a list checks order as
// well as presence.
std::vector<std::string> Keys(const Json& j) {
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  return keys;
}
// Starts from a fresh save, so a key absent from the text leaves the constructor's value in place.
SaveData Read(const std::string& text) {
  SaveData s;
  FromJson(Json::parse(text), s);
  return s;
}
}  // namespace

TEST(SaveDataTest, FreshSaveHasVersionOneAndNoLists) {
  SaveData s;
  EXPECT_EQ(s.FormatVersion(), 1);
  EXPECT_EQ(s.LevelIndex(), 0);
  EXPECT_EQ(s.Money(), 0);
  EXPECT_FALSE(s.ItemStates().has_value());
  EXPECT_FALSE(s.HasAnyUnveiledItem());
  EXPECT_TRUE(ToJson(s)["men"].is_null());
  EXPECT_TRUE(s.Men().empty());
  // Asking for the men stores an empty list.
  EXPECT_TRUE(ToJson(s)["men"].is_array());
}

TEST(SaveDataTest, SpendMoneyNeedsTheWholePrice) {
  SaveData s;
  s.AddMoney(120);
  // With 120 in hand, a price of 120.5 is refused outright and takes nothing, while exactly 120 is
  // accepted and leaves zero.
  EXPECT_FALSE(s.SpendMoney(120.5));
  EXPECT_EQ(s.Money(), 120);
  EXPECT_TRUE(s.SpendMoney(120));
  EXPECT_EQ(s.Money(), 0);
}

TEST(SaveDataTest, FirstUnlockedManBecomesTheManInUse) {
  SaveData s;
  s.UnveilMan("B");
  EXPECT_TRUE(s.IsUnveiledMan("B"));
  EXPECT_FALSE(s.IsUnlockedMan("B"));
  EXPECT_TRUE(s.HasAnyToBeUnlocked());
  // A was never unveiled, so unlocking him adds his entry after B's; the list keeps the order in
  // which men were first mentioned.
  s.UnlockMan("A");
  EXPECT_EQ(s.UsingMan(), "A");
  s.UnlockMan("B");
  EXPECT_EQ(s.UsingMan(), "A");
  EXPECT_FALSE(s.HasAnyToBeUnlocked());
  ASSERT_EQ(s.Men().size(), 2u);
  EXPECT_EQ(s.Men()[0].Name(), "B");
  EXPECT_FALSE(s.IsUnlockedMan("a"));  // names are case-sensitive
}

TEST(SaveDataTest, ManColourNeedsColouringAndAChosenColour) {
  SaveData s;
  s.UnlockMan("A");
  s.SetManColor("A", {1, 0.5f, 0});
  // The colour is stored but withheld until colouring is unlocked; it then appears without being
  // set again.
  EXPECT_FALSE(s.GetManColor("A").has_value());
  s.UnlockColoring("A");
  ASSERT_TRUE(s.GetUsingManColor().has_value());
  EXPECT_EQ(*s.GetUsingManColor(), Vector3(1, 0.5f, 0));
  s.ResetManColor("A");
  EXPECT_FALSE(s.GetManColor("A").has_value());
  EXPECT_FALSE(s.GetManColor("Nobody").has_value());
  s.SetManColor("Nobody", {1, 1, 1});  // changes nothing
  EXPECT_FALSE(s.IsUnveiledMan("Nobody"));
}

TEST(SaveDataTest, LegacyItemFlagsBecomeUnlockedEntriesOnce) {
  SaveData s = Read(R"({"levelIndex":2,"speedMeterUnlocked":true,"levelSelectionUnlocked":true})");
  EXPECT_TRUE(s.LevelSelectionUnlockedFlag());
  // The plain walk does not convert.
  EXPECT_TRUE(s.EnumerateUnveiledAndLockedItems().empty());
  // This query does the conversion: both flags become unlocked entries and are cleared, so they
  // can't be converted a second time.
  EXPECT_TRUE(s.IsUnveiledItem(Item::LevelSelection));
  EXPECT_TRUE(s.IsUnlockedItem(Item::SpeedMeter));
  Json j = ToJson(s);
  EXPECT_FALSE(j["levelSelectionUnlocked"].get<bool>());
  EXPECT_FALSE(j["speedMeterUnlocked"].get<bool>());
  ASSERT_EQ(j["items"].size(), 2u);
  EXPECT_EQ(j["items"][0]["name"], "LevelSelection");
  EXPECT_EQ(j["items"][1]["name"], "SpeedMeter");
  EXPECT_TRUE(j["items"][1]["unlocked"].get<bool>());
}

TEST(SaveDataTest, LegacyFlagSetLaterIsConvertedAtTheNextQuery) {
  SaveData s;
  // The item list already exists when the old flag is set, so conversion has to add to it and
  // leave the merely unveiled SpeedMeter locked.
  s.UnveilItem(Item::SpeedMeter);
  s.UnlockLevelSelection();
  EXPECT_TRUE(s.IsUnlockedItem(Item::LevelSelection));
  EXPECT_FALSE(s.IsUnlockedItem(Item::SpeedMeter));
}

TEST(SaveDataTest, UnveiledAndLockedItemsKeepUnveilingOrder) {
  SaveData s;
  s.UnveilItem(Item::SpeedMeter);
  s.UnveilItem(Item::LevelSelection);
  EXPECT_EQ(s.EnumerateUnveiledAndLockedItems(), (std::vector<Item>{Item::SpeedMeter, Item::LevelSelection}));
  s.UnlockItem(Item::SpeedMeter);
  EXPECT_EQ(s.EnumerateUnveiledAndLockedItems(), (std::vector<Item>{Item::LevelSelection}));
  EXPECT_TRUE(s.HasAnyUnveiledItem());
}

TEST(SaveDataTest, UnknownItemNamesAreSkipped) {
  SaveData s = Read(R"({"items":[{"name":"Jetpack","unlocked":false},{"name":"SpeedMeter","unlocked":false}]})");
  EXPECT_EQ(s.EnumerateUnveiledAndLockedItems(), (std::vector<Item>{Item::SpeedMeter}));
}

TEST(SaveDataTest, JsonKeysFollowTheFieldOrderAndRoundTrip) {
  SaveData s;
  s.OverrideLevelIndex(7);
  s.AddMoney(DBL_MAX);
  s.UnlockMan("A");
  s.UnveilMan("B");
  // These fractions are exact in binary, so the equality check after the round trip meets no
  // rounding.
  s.SetManColor("A", {0.25f, 0.5f, 0.75f});
  s.UnlockColoring("A");
  s.UnlockItem(Item::SpeedMeter);
  Json j = ToJson(s);
  EXPECT_EQ(Keys(j), (std::vector<std::string>{"levelIndex", "version", "men", "usingMan", "money",
                                               "levelSelectionUnlocked", "speedMeterUnlocked", "items"}));
  EXPECT_EQ(Keys(j["men"][0]), (std::vector<std::string>{"name", "unlocked", "color", "coloringUnlocked", "colorIsSet"}));
  EXPECT_EQ(Keys(j["men"][0]["color"]), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(Keys(j["items"][0]), (std::vector<std::string>{"name", "unlocked"}));
  SaveData back = Read(j.dump());
  EXPECT_EQ(back, s);
  EXPECT_EQ(back.Money(), DBL_MAX);
}

TEST(SaveDataTest, AbsentKeysKeepTheConstructorValues) {
  SaveData s = Read(R"({"money":12.5,"unknown":3})");
  EXPECT_EQ(s.Money(), 12.5);
  EXPECT_EQ(s.FormatVersion(), 1);
  EXPECT_FALSE(s.ItemStates().has_value());
}

TEST(SaveDataTest, MoneyKeepsItsLastFiniteValue) {
  SaveData s;
  s.AddMoney(DBL_MAX);
  LogCapture log;
  // Adding DBL_MAX to itself overflows to infinity, and the other three sums are infinite or NaN.
  // Each is refused with one logged error, hence the count of four.
  for (double bad : {DBL_MAX, (double)INFINITY, -(double)INFINITY, (double)NAN}) {
    s.AddMoney(bad);
    EXPECT_EQ(s.Money(), DBL_MAX) << bad;
  }
  EXPECT_EQ(log.Count(LogType::Error), 4);
  EXPECT_FALSE(s.SpendMoney(NAN));
  // Spending a negative price would add money, here overflowing the balance.
  EXPECT_FALSE(s.SpendMoney(-DBL_MAX));
  EXPECT_EQ(s.Money(), DBL_MAX);
  // So the save always reads back.
  SaveData back;
  // JSON has no number for infinity or NaN, so only a finite balance can survive being written and
  // parsed again.
  FromJson(ParseJsonText(ToJson(s).dump(), "save"), back);
  EXPECT_EQ(back.Money(), DBL_MAX);
}
