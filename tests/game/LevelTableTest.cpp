/*
 * Parses small level tables from text and checks the prices, rewards, level paths and
 * advertisement rules they yield, then loads tables and level templates from the assets. Money
 * rules pair a table, which holds the prices, with save data, which holds the balance, the level
 * index and what is unveiled or unlocked. Refused input is checked through the log as well as the
 * missing result, so a LogCapture has to exist before the call it watches.
 */
#include "game/LevelTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "game/Level.h"
#include "math/MathUtility.h"

using Item = SaveData::Item;

namespace {
// The extra text goes straight after the men array, so it must be empty or start with a comma.
// Default has no price here, while Blue costs 300 and his colouring 50.
std::unique_ptr<LevelTable> Table(const std::string& extra) {
  return LevelTable::Parse(R"({"rootPath":"Test","levelNames":["A","B","C","D","E","F","G","H","I","J"],)"
                           R"("men":[{"name":"Default"},{"name":"Blue","price":300,"coloringPrice":50}])" +
                           extra + "}");
}
SaveData WithMoney(double money, int levelIndex = 0) {
  SaveData s;
  s.AddMoney(money);
  s.OverrideLevelIndex(levelIndex);
  return s;
}
class LevelTableResources : public testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(std::filesystem::path(TW_SOURCE_DIR) / "assets"); }
};
}  // namespace

TEST(LevelTableTest, DefaultsOfAnAlmostEmptyTable) {
  auto t = Table("");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Count(), 10);
  EXPECT_EQ(t->CameraVersion(), -1);
  EXPECT_EQ(t->BuyButtonName(), "BuyButton");
  EXPECT_EQ(t->SettingsPhysicsTimeScale(), 1);
  EXPECT_FALSE(t->MoneyVisible());
  // Items without a price are never free nor affordable.
  EXPECT_EQ(t->GetItemPrice(Item::LevelSelection), DBL_MAX);
  EXPECT_EQ(t->GetItemPrice(Item::SpeedMeter), DBL_MAX);
  // A missing price is DBL_MAX, about 1.8e308, so even a balance of 1e300 falls short of it.
  EXPECT_FALSE(t->CanBuy(t->GetItemPrice(Item::SpeedMeter), WithMoney(1e300), 1));
  EXPECT_EQ(t->Men()[0].ColoringPrice(), DBL_MAX);
}

// The index is reduced modulo the ten levels, with negative ones wrapped upwards: 23 leaves 3 and
// gives D, while -11 leaves -1, which becomes 9 and gives J.
TEST(LevelTableTest, LevelIndicesLoopOverTheCampaign) {
  auto t = Table("");
  struct Case {
    int index;
    const char* path;
  } cases[] = {{0, "Levels/Test/A"}, {9, "Levels/Test/J"}, {10, "Levels/Test/A"},
               {23, "Levels/Test/D"}, {-1, "Levels/Test/J"}, {-11, "Levels/Test/J"}};
  for (const Case& c : cases) EXPECT_EQ(t->LevelPath(c.index), c.path) << c.index;
  // A trailing slash in rootPath must not double up in the path; index 3 of two levels leaves 1,
  // hence B.
  auto slash = LevelTable::Parse(R"({"rootPath":"Test/","levelNames":["A","B"],"men":[{"name":"M"}]})");
  EXPECT_EQ(slash->LevelPath(3), "Levels/Test/B");
}

TEST(LevelTableTest, UnknownMenAreNeverForSale) {
  auto t = Table("");
  EXPECT_EQ(t->GetManPrice("Nobody"), DBL_MAX);
  EXPECT_EQ(t->GetColoringPrice("Nobody"), DBL_MAX);
  EXPECT_EQ(t->GetManPrice("Blue"), 300);
  EXPECT_EQ(t->GetColoringPrice("Blue"), 50);
}

TEST(LevelTableTest, CanBuyWithMoneyOrOneRewardedAdvertisement) {
  auto t = Table(R"(,"inflationRatio":0.3,"rewardedValue":2)");
  // One rewarded advertisement at index 1 is worth ApproxExp3(0.3) × 100 × 2.
  double rewarded = MathUtility::ApproxExp3(0.3) * 200;
  EXPECT_DOUBLE_EQ(t->CalcRewardedValue(1), rewarded);
  EXPECT_TRUE(t->CanBuy(100, WithMoney(100), 1));
  // With no money, a price equal to the advertisement's worth is still within reach, and one unit
  // more is not. The last argument scales that worth, so 1.25 covers the extra unit.
  EXPECT_TRUE(t->CanBuy(rewarded, WithMoney(0, 1), 1));
  EXPECT_FALSE(t->CanBuy(rewarded + 1, WithMoney(0, 1), 1));
  EXPECT_TRUE(t->CanBuy(rewarded + 1, WithMoney(0, 1), 1.25));
  auto none = Table("");
  EXPECT_TRUE(none->CanBuy(0, WithMoney(0), 1));
}

TEST(LevelTableTest, ClearRewardsFollowTheMoneyCurve) {
  auto t = LevelTable::Parse(R"({"levelNames":["A"],"men":[{"name":"M"}],"inflationRatio":0.05})");
  struct Case {
    int index;
    double reward;
  } cases[] = {{0, 100}, {1, 110}, {10, 160}, {20, 250}, {49, 650}};
  for (const Case& c : cases) {
    // The table supplies the ratio alone and the formula is written out here. The expected values
    // fit 1 + x + x²/2 rounded to tens: index 20 gives x = 1 and so 250, and index 49 gives x =
    // 2.45, where 645.125 becomes 650.
    double reward = MathUtility::RoundForMoney(100 * MathUtility::ApproxExp2(t->InflationRatio() * c.index));
    EXPECT_NEAR(reward, c.reward, 1e-9) << c.index;
  }
}

TEST(LevelTableTest, BuyableItemsAndMenNextPrices) {
  auto t = Table(R"(,"speedMeterPrice":200)");
  SaveData s = WithMoney(250);
  s.UnlockMan("Default");
  // Default's colouring costs the largest double; Blue costs 300.
  EXPECT_FALSE(t->HasBuyableItem(s));
  // The meter's 200 is within the balance of 250 all along, yet it counts only once unveiled, and
  // stops counting once unlocked.
  s.UnveilItem(Item::SpeedMeter);
  EXPECT_TRUE(t->HasBuyableItem(s));
  s.UnlockItem(Item::SpeedMeter);
  EXPECT_FALSE(t->HasBuyableItem(s));
  s.AddMoney(50);
  EXPECT_TRUE(t->HasBuyableItem(s));  // Blue, unveiled or not
  s.SpendMoney(300);
  s.UnlockMan("Blue");
  // For a man already owned the next price is his colouring; with that unlocked too, DBL_MAX says
  // nothing is left to sell.
  EXPECT_EQ(t->GetNextManPrice(t->Men()[1], s), 50);
  s.UnlockColoring("Blue");
  EXPECT_EQ(t->GetNextManPrice(t->Men()[1], s), DBL_MAX);
}

TEST(LevelTableTest, RewardedLoadingDependsOnWhetherMoneyIsVisible) {
  auto hidden = Table(R"(,"rewardedValue":3)");
  auto visible = Table(R"(,"rewardedValue":3,"moneyVisible":true)");
  // Both saves are at level index 0, where an advertisement is worth about 3 × 100 = 300, and 375
  // after the 1.25 factor. That covers Blue's 300 for the poor player, while the rich one could
  // pay for Blue from his balance of 1000.
  SaveData rich = WithMoney(1000);
  rich.UnlockMan("Default");
  SaveData poor = WithMoney(0);
  poor.UnlockMan("Default");
  // Hidden money: anything affordable at all needs the advertisement loaded.
  EXPECT_TRUE(hidden->NeedsLoadingRewarded(rich, 1.25));
  EXPECT_TRUE(hidden->NeedsLoadingRewarded(poor, 1.25));
  // Visible money: only what the advertisement alone can pay for.
  EXPECT_FALSE(visible->NeedsLoadingRewarded(rich, 1.25));
  EXPECT_TRUE(visible->NeedsLoadingRewarded(poor, 1.25));
}

TEST(LevelTableTest, UnusableTextGivesNoTableAndALogLine) {
  LogCapture log;
  EXPECT_FALSE(LevelTable::Parse(""));
  EXPECT_TRUE(log.Contains("LevelTable json is empty.", LogType::Error));
  // The closing brace is missing, so this fails in the JSON parser and is logged as an exception;
  // the empty text above gave an error instead, which keeps the count at 1.
  EXPECT_FALSE(LevelTable::Parse(R"({"levelNames":["A"],"men":[{"name":"M"}])"));
  EXPECT_EQ(log.Count(LogType::Exception), 1);
  EXPECT_FALSE(LevelTable::Parse(R"({"levelNames":"A"})"));
  EXPECT_FALSE(LevelTable::Parse(R"([1,2])"));
  EXPECT_FALSE(LevelTable::Parse(R"({"levelNames":[],"men":[{"name":"M"}]})"));
  EXPECT_FALSE(LevelTable::Parse(R"({"levelNames":["A"]})"));
}

TEST_F(LevelTableResources, EveryShippedTableIsAFullCampaign) {
  for (const char* name : {"27", "28", "29", "30", "32"}) {
    auto t = LevelTable::Load(name);
    ASSERT_TRUE(t) << name;
    EXPECT_GE(t->Count(), 10) << name;
    ASSERT_GE(t->Men().size(), 4u) << name;
    EXPECT_EQ(t->Men()[0].Price(), 0) << "the starting man is free in " << name;
    for (size_t i = 2; i < t->Men().size(); ++i) EXPECT_GT(t->Men()[i].Price(), t->Men()[i - 1].Price()) << name;
    EXPECT_GT(t->InflationRatio(), 0) << name;
    EXPECT_GT(t->RewardedValue(), 0) << name;
  }
  EXPECT_FALSE(LevelTable::Load("NoSuchTable"));
}

TEST_F(LevelTableResources, LoadsAndInstantiatesLevelTemplates) {
  auto t = LevelTable::Parse(R"({"rootPath":"Test","levelNames":["Plain","Missing","NoLevel"],"men":[{"name":"M"}]})");
  Node parent("Main");
  parent.localPosition = {1, 2, 3};
  Level* level = t->InstantiateLevel(3, &parent);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->GetNode()->Parent(), &parent);
  EXPECT_FLOAT_EQ(level->FogDensity(), 0.01f);

  LogCapture log;
  EXPECT_FALSE(t->LoadPrefab(1));
  EXPECT_TRUE(log.Contains("レベルがないよ!! Levels/Test/Missing", LogType::Error));
  EXPECT_FALSE(t->InstantiateLevel(2, &parent));
  EXPECT_FALSE(LevelTable::InstantiateLevel(nullptr, &parent));
  // Destroyed nodes leave their parent at the flush, so the count is taken after it; the one child
  // left is the level made from Plain.
  Node::FlushDestroyed();
  EXPECT_EQ(parent.ChildCount(), 1);
}

TEST(LevelTableTest, NumbersOutsideTheirRangeAreRefusedNamingFileKeyAndRange) {
  struct Case {
    const char* fields;
    const char* message;
  };
  // A number can fail at three stages: 1e309 does not fit a double and is refused with the JSON,
  // 1e12 does not fit the integer field, and the others are read and then found out of range.
  const Case cases[] = {
      {R"("inflationRatio": 1e308)", "LevelTables/Bad: key 'inflationRatio': 1e+308 is outside the allowed range 0 to 10"},
      {R"("inflationRatio": -0.1)", "key 'inflationRatio': -0.1 is outside"},
      {R"("rewardedValue": 1e300)", "key 'rewardedValue': 1e+300 is outside the allowed range 0 to 1e+06"},
      {R"("interstitialValue": -1)", "key 'interstitialValue'"},
      {R"("unveilMoneyThresholdMultiplier": 1e7)", "key 'unveilMoneyThresholdMultiplier'"},
      {R"("settingsPhysicsTimeScale": 1e30)", "key 'settingsPhysicsTimeScale'"},
      {R"("speedMeterPrice": -5)", "key 'speedMeterPrice'"},
      {R"("men": [{"name": "M"}, {"name": "N", "price": -1}])", "key 'men[1].price': -1 is outside"},
      {R"("cameraVersion": 1e12)", "LevelTables/Bad: key 'cameraVersion': integer"},
      {R"("inflationRatio": 1e309)", "LevelTables/Bad: not valid JSON"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // The case with its own men list repeats a key already in the text, and relies on the later
    // list replacing the first: only that one has a men[1].
    std::string text = std::string(R"({"levelNames": ["A"], "men": [{"name": "M"}], )") + c.fields + "}";
    EXPECT_FALSE(LevelTable::Parse(text, "LevelTables/Bad")) << c.fields;
    EXPECT_TRUE(log.Contains(c.message, LogType::Exception)) << c.fields;
  }
}

TEST(LevelTableTest, MoneyStaysFiniteAtTheLargestAllowedNumbers) {
  auto t = LevelTable::Parse(R"({"levelNames": ["A"], "men": [{"name": "M"}], "inflationRatio": 10,
                                 "rewardedValue": 1e6, "interstitialValue": 1e6})");
  ASSERT_TRUE(t);
  int last = std::numeric_limits<int>::max();
  EXPECT_TRUE(std::isfinite(t->CalcRewardedValue(last)));
  // The argument is about 2.1e10, for which a true exponential would overflow a double; the
  // approximation keeps the reward finite even after the largest interstitial factor.
  double reward = MathUtility::RoundForMoney(100 * MathUtility::ApproxExp2(t->InflationRatio() * last));
  EXPECT_TRUE(std::isfinite(reward * t->InterstitialValue()));
}

namespace {
// A level with a course of the given points (x positions along z), a player and a goal, each of
// which the case may leave out or spoil.
std::string LevelText(const std::string& terrainFields, int points, bool player = true, bool goal = true) {
  // terrainFields, like the table's extra text, must be empty or start with a comma.
  std::string s = R"({"name": "L", "components": [{"type": "Level"}], "children": [)";
  s += R"({"name": "Terrain", "components": [{"type": "RouteTerrain")" + terrainFields + R"(}], "children": [)";
  // Points lie 10 apart along z; zero points leave a valid, empty children array.
  for (int i = 0; i < points; ++i)
    s += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"(", "position": [0, 0, )" +
         std::to_string(i * 10) + R"(], "components": [{"type": "RouteTerrainPoint"}]})";
  s += "]}";
  if (player) s += R"(, {"name": "Player", "components": [{"type": "Player"}]})";
  if (goal) s += R"(, {"name": "Goal", "components": [{"type": "Goal"}]})";
  return s + "]}";
}
}  // namespace

TEST(LevelTableTest, UnplayableLevelsAreRefusedWithTheirFault) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {LevelText(R"(, "octaves": 2000000000)", 3), "RouteTerrain: octaves 2e+09 is outside the allowed range 0 to 64"},
      {LevelText(R"(, "xMeshGridCount": -5)", 3), "RouteTerrain: xMeshGridCount -5 is outside the allowed range 1 to 1024"},
      {LevelText(R"(, "xMeshGridCount": 1e30)", 3), "key 'children[0].components[0].xMeshGridCount': integer"},
      {LevelText(R"(, "tableResolution": 100000)", 3), "tableResolution 100000 is outside"},
      {LevelText(R"(, "tableWorldSize": 0)", 3), "tableWorldSize 0 is outside"},
      {LevelText("", 0), "a course needs at least 2 RouteTerrainPoint, found 0"},
      {LevelText("", 1), "a course needs at least 2 RouteTerrainPoint, found 1"},
      {LevelText("", 3, false), "has no Player"},
      {LevelText("", 3, true, false), "has no Goal"},
  };
  Node parent("Main");
  for (const Case& c : cases) {
    LogCapture log;
    auto tpl = std::make_shared<Template>(Template::Parse(c.text, "Levels/Test/Bad"));
    EXPECT_FALSE(LevelTable::InstantiateLevel(tpl, &parent)) << c.message;
    EXPECT_TRUE(log.Contains("Levels/Test/Bad")) << c.message;
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
  }
  // All cases share one parent, so a count of 0 shows that no refused level left a node behind.
  Node::FlushDestroyed();
  EXPECT_EQ(parent.ChildCount(), 0);
  // The same level with sane settings is accepted.
  EXPECT_TRUE(LevelTable::InstantiateLevel(std::make_shared<Template>(Template::Parse(LevelText("", 3), "L")), &parent));
}
