#include "game/Main.h"

#include <gtest/gtest.h>

#include "framework/StorageTestSupport.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/Player.h"

using Velbo::HyperCasual::SystemService;
using Velbo::HyperCasual::SystemServiceSaveData;
using Velbo::HyperCasual::UserDataStore;

namespace {

// A service whose interstitial attempts are counted; `showAds` makes every attempt show one.
class CountingService : public SystemService {
 public:
  int interstitialAttempts = 0;
  bool showAds = false;
  Co CoTryShowInterstitial(float interval, std::string) override {
    ++interstitialAttempts;
    EXPECT_EQ(interval, 60);
    lastInterstitialShown = showAds;
    co_return;
  }
};

// Shows the screens at once and answers with the prepared results.
class FakeOverlay : public Main::IOverlayScene {
 public:
  Main::IOverlayScene::SettingsResult settings;
  bool acceptOffer = false;
  std::vector<std::string> offered;
  int settingsShown = 0;
  // What the player does on the settings screen to the save data (colouring, cancelling it).
  std::function<void()> onSettings;
  bool HasContents() const override { return false; }
  void ManualFixedUpdate(float) override {}
  void ManualUpdate(float, Main&) override {}
  // The offer stays open, as a player who leaves the game on it keeps it.
  bool holdOffer = false;
  Co CoShowOffer(std::shared_ptr<const Template>, std::string manName, float, OfferResult& result) override {
    offered.push_back(manName);
    result.accepted = acceptOffer;
    while (holdOffer) co_await NextFrame{};
  }
  Co CoShowSettings(std::shared_ptr<const Template>, float, SettingsResult& result) override {
    ++settingsShown;
    if (onSettings) onSettings();
    result = settings;
    co_return;
  }
  void DestroyContents() override {}
};

class MainTest : public StorageTest {
 protected:
  void TearDown() override {
    app.reset();
    root.reset();
    StorageTest::TearDown();
  }

  // Stores a framework record that picks the table (and, when given, the progress).
  void Store(const std::string& table, const SaveData* progress = nullptr, const std::string& enemy = "Enemy_11") {
    SystemServiceSaveData record(250, false);
    record.testGroupAssigned = true;
    record.testGroupValues = {"LevelTable_" + table, "Light_0", "SettingsIcon_29", "Vibration_0", "Sound_21", enemy};
    if (progress) record.userData = ToJson(*progress).dump();
    prefs->SetString(UserDataStore::Key, ToJson(record).dump());
    prefs->Save();
  }

  void StartGame(const std::string& table, const SaveData* progress = nullptr, const std::string& enemy = "Enemy_11") {
    Store(table, progress, enemy);
    Launch();
  }
  // A new run of the game over what is stored.
  void Launch() {
    app = std::make_unique<Application>();
    root = std::make_unique<Node>("Scene");
    service = root->AddChild("SystemService")->AddComponent<CountingService>();
    service->SetPreferences(*prefs);
    service->SeedRandom(3);
    main = root->AddChild("Main")->AddComponent<Main>();
    main->systemService = service;
    main->overlaySceneLoader = [this]() -> Main::IOverlayScene* { return overlay.get(); };
    app->AddRoot(service);
    app->AddRoot(main);
    app->RunFrame();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->RunFrame();
  }
  // Runs frames until the loop has begun `count` levels; false after maxFrames.
  bool RunUntilLevelsStarted(int count, int maxFrames = 400) {
    for (int i = 0; i < maxFrames && main->LevelsStarted() < count; ++i) app->RunFrame();
    return main->LevelsStarted() >= count;
  }
  // Reads assets from a folder of the test's own: the named source files and one screen template.
  void UseOwnAssets(std::initializer_list<const char*> files, const std::string& screen) {
    std::filesystem::path assets = dir / "assets";
    std::vector<std::string> all(files.begin(), files.end());
    all.push_back("Levels/Test/Plain.json");
    for (const std::string& file : all) {
      std::filesystem::create_directories((assets / file).parent_path());
      std::filesystem::copy_file(SourceAssets() / file, assets / file);
    }
    std::filesystem::create_directories((assets / screen).parent_path());
    std::ofstream(assets / (screen + ".json")) << R"({"name": "Screen"})";
    Resources::SetRoot(assets);
  }
  // Writes an asset of the test's own (after UseOwnAssets).
  void WriteAsset(const std::string& file, const std::string& text) {
    std::filesystem::path path = dir / "assets" / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // Own assets with a table "TestBrokenLevels" over `levels`, among them "WrongType" (a field of the
  // wrong type) and "ZeroGrid" (a course whose start fails on a grid size of 0).
  void UseBrokenLevels(const std::string& levels) {
    UseOwnAssets({}, "SettingsScenes/TestSettings");
    WriteAsset("Levels/Test/WrongType.json", R"({"name": "WrongType", "components": [{"type": "Level", "startZOffset": "far"}]})");
    std::string point = R"({"type": "RouteTerrainPoint", "sectorAngle": 60, "width": 12, "tangentGridSize": 0})";
    WriteAsset("Levels/Test/ZeroGrid.json", R"({"name": "ZeroGrid", "components": [{"type": "Level", "terrain": "T"}],
        "children": [{"name": "T", "components": [{"type": "RouteTerrain", "meshRenderer": "T", "collider": "T"},
          {"type": "MeshRenderer"}, {"type": "TriangleMeshCollider"}],
          "children": [{"name": "P0", "components": [)" + point + R"(]},
                       {"name": "P1", "position": [0, 0, 24], "components": [)" + point + R"(]}]}]})");
    WriteAsset("LevelTables/TestBrokenLevels.json", R"({"rootPath": "Test", "levelNames": [)" + levels +
                                                        R"(], "men": [{"name": "Default", "price": 0}],
        "settingsVersion": 20, "moneyVisible": true})");
  }
  int LoadFailureLines(const LogCapture& log) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.message.rfind("LevelLoadFailure: ", 0) == 0;
    return n;
  }
  // The progress as a fresh start would read it from storage.
  SaveData StoredProgress() {
    auto reread = OpenPreferences();
    UserDataStore store(reread.get());
    EXPECT_TRUE(store.Read(250));
    return store.LoadUserData<SaveData>();
  }

  std::unique_ptr<Application> app;
  std::unique_ptr<Node> root;
  std::unique_ptr<FakeOverlay> overlay;
  CountingService* service = nullptr;
  Main* main = nullptr;
};

SaveData Progress(int levelIndex, double money = 0) {
  SaveData s;
  s.UnlockMan("Default");
  s.OverrideLevelIndex(levelIndex);
  s.AddMoney(money);
  return s;
}

}  // namespace

TEST_F(MainTest, StartsTheFirstLevelWithTheStartingMan) {
  StartGame("TestLoop");
  ASSERT_TRUE(main->CurrentLevel());
  EXPECT_EQ(main->CurrentLevel()->GetNode()->Parent(), main->GetNode());
  EXPECT_EQ(main->CurrentLevelIndex(), 0);
  EXPECT_EQ(main->GetSaveData().UsingMan(), "Default");
  EXPECT_EQ(main->CurrentLevel()->ManName(), "Default");
  EXPECT_EQ(main->LevelsStarted(), 1);
  // Enemy version 11 has no rival before level index 4.
  EXPECT_EQ(main->CurrentLevel()->EnemyManName(), "");
  EXPECT_EQ(StoredProgress().UsingMan(), "Default");
}

TEST_F(MainTest, ANewPlayerIsToldToHoldTheScreenUntilHisFirstPress) {
  StartGame("TestLoop");
  EXPECT_TRUE(main->HoldHintVisible());
  main->OnPointerDown({});
  EXPECT_FALSE(main->HoldHintVisible());
  main->CurrentLevel()->ForceFail(false);
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  EXPECT_FALSE(main->HoldHintVisible()) << "the hint is for one who has never pressed";
}

TEST_F(MainTest, APlayerPastTheFirstLevelGetsNoHoldHint) {
  SaveData progress = Progress(1);
  StartGame("TestLoop", &progress);
  EXPECT_FALSE(main->HoldHintVisible());
}

TEST_F(MainTest, RetryReloadsTheSameLevelWithoutMoneyOrInterstitial) {
  StartGame("TestLoop");
  Frames(5);
  Level* first = main->CurrentLevel();
  main->retryButton->Click();
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  EXPECT_NE(main->CurrentLevel(), first);
  EXPECT_EQ(main->CurrentLevelIndex(), 0);
  EXPECT_EQ(main->GetSaveData().Money(), 0);
  EXPECT_EQ(main->GetSaveData().LevelIndex(), 0);
  EXPECT_EQ(service->interstitialAttempts, 0);
  EXPECT_FALSE(main->retryButton->Clicked());
  // A retry the player asked for is no failure to show.
  EXPECT_FALSE(main->FailedBanner().Visible());
}

TEST_F(MainTest, ClearingTheFrontierPaysAdvancesAndSaves) {
  StartGame("TestLoop");
  LogCapture log;
  main->CurrentLevel()->ForceClear();
  Frames(2);
  EXPECT_TRUE(main->levelComplete->Visible());
  EXPECT_EQ(main->GetSaveData().Money(), 100);  // paid at once, before the banner's wait
  EXPECT_EQ(main->LevelsStarted(), 1);
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  EXPECT_FALSE(main->levelComplete->Visible());
  EXPECT_EQ(main->CurrentLevelIndex(), 1);
  EXPECT_EQ(main->GetSaveData().LevelIndex(), 1);
  EXPECT_EQ(service->interstitialAttempts, 1);
  EXPECT_TRUE(log.Contains("LevelEnd: t="));
  SaveData stored = StoredProgress();
  EXPECT_EQ(stored, main->GetSaveData());
  EXPECT_EQ(stored.LevelIndex(), 1);
  EXPECT_EQ(stored.Money(), 100);
}

TEST_F(MainTest, ClearWaitsThreeSecondsBeforeTheNextLevel) {
  StartGame("TestLoop");
  main->CurrentLevel()->ForceClear();
  Frames(170);  // 60 frames a second
  EXPECT_EQ(main->LevelsStarted(), 1);
  Frames(20);
  EXPECT_EQ(main->LevelsStarted(), 2);
}

TEST_F(MainTest, ClearingAnEarlierLevelAdvancesOnlyTheCurrentIndex) {
  SaveData progress = Progress(3);
  StartGame("TestLoop", &progress);
  EXPECT_EQ(main->CurrentLevelIndex(), 3);
  main->RequestLevelMove(-2);
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  EXPECT_EQ(main->CurrentLevelIndex(), 1);
  LogCapture log;
  main->CurrentLevel()->ForceClear();
  ASSERT_TRUE(RunUntilLevelsStarted(3));
  EXPECT_EQ(main->CurrentLevelIndex(), 2);
  EXPECT_EQ(main->GetSaveData().LevelIndex(), 3);
  // Level index 1 pays RoundForMoney(100 × ApproxExp2(0.05)) = 110.
  EXPECT_NEAR(main->GetSaveData().Money(), 110, 1e-9);
  EXPECT_TRUE(log.Contains("LevelEnd: t="));
  EXPECT_EQ(StoredProgress().LevelIndex(), 3);
}

TEST_F(MainTest, ShownInterstitialPaysItsBonus) {
  StartGame("TestLoop");
  service->showAds = true;
  main->CurrentLevel()->ForceClear();
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  // 100 for the clear at index 0, then RoundForMoney(0.5 × 100 × ApproxExp2(0.05)) = 53 at the new index 1.
  EXPECT_NEAR(main->GetSaveData().Money(), 153, 1e-9);
}

TEST_F(MainTest, CrashWaitsDeathWaitThenReloadsTheSameLevel) {
  StartGame("TestLoop");
  main->deathWait = 0.5f;
  LogCapture log;
  main->CurrentLevel()->ForceFail(true);
  Frames(25);
  EXPECT_EQ(main->LevelsStarted(), 1);
  Frames(10);
  EXPECT_EQ(main->LevelsStarted(), 2);
  EXPECT_EQ(main->CurrentLevelIndex(), 0);
  EXPECT_EQ(main->GetSaveData().Money(), 0);
  EXPECT_TRUE(log.Contains("LevelFail: t="));
  EXPECT_EQ(service->interstitialAttempts, 1);
}

TEST_F(MainTest, DeathWithoutCrashReloadsAtOnce) {
  StartGame("TestLoop");
  main->CurrentLevel()->ForceFail(false);
  Frames(2);
  EXPECT_EQ(main->LevelsStarted(), 2);
  EXPECT_EQ(main->CurrentLevelIndex(), 0);
  // Gone at once, the death still shows over the level played again.
  EXPECT_TRUE(main->FailedBanner().Visible());
}

TEST_F(MainTest, ACrashShowsTheFailedBannerThatStaysOverTheRetriedLevelForAMoment) {
  StartGame("TestLoop");
  EXPECT_FALSE(main->FailedBanner().Visible());
  main->CurrentLevel()->ForceFail(true);
  Frames(2);
  EXPECT_TRUE(main->FailedBanner().Visible());
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  // The same level is played again under the fading banner, which then goes.
  EXPECT_TRUE(main->FailedBanner().Visible());
  Frames(90);
  EXPECT_FALSE(main->FailedBanner().Visible());
}

TEST_F(MainTest, MoveRequestsMoveByTheirAmount) {
  SaveData progress = Progress(2);
  StartGame("TestLoop", &progress);
  struct Case {
    std::function<void()> request;
    int expected;
  } cases[] = {{[&] { service->PressNextLevelButton(); }, 3},
               {[&] { service->PressPrevLevelButton(); }, 2},
               {[&] { main->RequestLevelMove(-2); }, 0},
               {[&] { main->RequestLevelMove(5); }, 5}};
  int started = 1;
  for (auto& c : cases) {
    c.request();
    ASSERT_TRUE(RunUntilLevelsStarted(++started));
    EXPECT_EQ(main->CurrentLevelIndex(), c.expected);
  }
  // Moves change neither the frontier nor the money, and each is followed by the interstitial attempt.
  EXPECT_EQ(main->GetSaveData().LevelIndex(), 2);
  EXPECT_EQ(main->GetSaveData().Money(), 0);
  EXPECT_EQ(service->interstitialAttempts, 4);
}

TEST_F(MainTest, ThreeFailedLoadsEndInTheErrorStateAndKeepProgress) {
  SaveData progress = Progress(0);
  LogCapture log;
  StartGame("TestBroken", &progress);
  EXPECT_TRUE(main->LevelLoadFailed());
  EXPECT_EQ(main->CurrentLevel(), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(log.Contains("LevelLoadFailure: " + std::to_string(i), LogType::Error));
  EXPECT_TRUE(log.Contains("the level loop has stopped", LogType::Error));
  EXPECT_EQ(main->GetSaveData().LevelIndex(), 0);
  EXPECT_EQ(StoredProgress().LevelIndex(), 0);
  Frames(30);  // the program goes on without a level
  EXPECT_EQ(main->LevelsStarted(), 0);
}

TEST_F(MainTest, AMissingFrontierLevelIsSkippedAndSaved) {
  SaveData progress = Progress(1);
  LogCapture log;
  StartGame("TestGap", &progress);
  ASSERT_TRUE(main->CurrentLevel());
  EXPECT_TRUE(log.Contains("LevelLoadFailure: 1", LogType::Error));
  EXPECT_EQ(main->CurrentLevelIndex(), 2);
  EXPECT_EQ(main->GetSaveData().LevelIndex(), 2);
  EXPECT_EQ(StoredProgress().LevelIndex(), 2);
}

TEST_F(MainTest, MissingTableStopsStartUp) {
  LogCapture log;
  StartGame("NoSuchTable");
  EXPECT_TRUE(log.Contains("LevelTable (NoSuchTable) not found.", LogType::Exception));
  EXPECT_EQ(main->StartUpError(), "LevelTable (NoSuchTable) not found.");
  EXPECT_EQ(main->CurrentLevel(), nullptr);
  Frames(3);
}

// A frontier level whose start fails is skipped once, as a load failure: the frontier moves past it
// and is saved, the money stays, and the loop plays on without retrying it.
TEST_F(MainTest, AFrontierLevelThatFailsToStartIsSkippedOnce) {
  UseBrokenLevels(R"("Plain", "ZeroGrid", "Plain")");
  SaveData progress = Progress(1, 70);
  LogCapture log;
  StartGame("TestBrokenLevels", &progress);
  ASSERT_TRUE(main->CurrentLevel());
  EXPECT_EQ(main->CurrentLevelIndex(), 2);
  EXPECT_EQ(LoadFailureLines(log), 1);
  EXPECT_TRUE(log.Contains("LevelLoadFailure: 1", LogType::Error));
  EXPECT_EQ(log.Count(LogType::Exception), 1);
  Frames(30);
  EXPECT_EQ(log.Count(LogType::Exception), 1);
  EXPECT_EQ(main->LevelsStarted(), 1);
  SaveData stored = StoredProgress();
  EXPECT_EQ(stored.LevelIndex(), 2);
  EXPECT_EQ(stored.Money(), 70);
}

// Replaying an earlier level that fails leaves the frontier where it was.
TEST_F(MainTest, AnEarlierLevelThatFailsMovesOnlyTheCurrentIndex) {
  UseBrokenLevels(R"("Plain", "WrongType", "Plain", "Plain")");
  SaveData progress = Progress(3, 70);
  StartGame("TestBrokenLevels", &progress);
  LogCapture log;
  main->RequestLevelMove(-2);
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  EXPECT_EQ(main->CurrentLevelIndex(), 2);
  EXPECT_EQ(LoadFailureLines(log), 1);
  EXPECT_EQ(StoredProgress().LevelIndex(), 3);
}

// A table with nothing playable after a clear: the loop stops at once, nothing is retried, and the
// saved progress is exactly what the clear left, neither lost nor rolled back.
TEST_F(MainTest, NothingPlayableStopsTheLoopAndKeepsTheProgress) {
  UseBrokenLevels(R"("Plain", "ZeroGrid", "WrongType", "ZeroGrid")");
  SaveData progress = Progress(0, 70);
  StartGame("TestBrokenLevels", &progress);
  main->CurrentLevel()->ForceClear();
  LogCapture log;
  Frames(200);
  EXPECT_TRUE(main->LevelLoadFailed());
  EXPECT_EQ(main->CurrentLevel(), nullptr);
  EXPECT_EQ(LoadFailureLines(log), 4);  // the three levels, then the summary
  EXPECT_LE(log.Count(LogType::Exception), 3);
  SaveData stored = StoredProgress();
  EXPECT_EQ(stored.LevelIndex(), 1);
  EXPECT_EQ(stored.Money(), 170);
  EXPECT_EQ(stored, main->GetSaveData());
  size_t lines = log.Entries().size();
  Frames(60);
  EXPECT_EQ(log.Entries().size(), lines);
}

TEST_F(MainTest, FreeItemsAreUnlockedOnceAtStartUp) {
  {
    LogCapture log;
    StartGame("TestFree");
    EXPECT_TRUE(log.Contains("Unlock Level Selection for free."));
    EXPECT_TRUE(log.Contains("Unlock SpeedMeter for free."));
    EXPECT_TRUE(main->speedMeter->Active());
  }
  SaveData stored = StoredProgress();
  EXPECT_TRUE(stored.IsUnlockedItem(SaveData::Item::LevelSelection));
  EXPECT_TRUE(stored.IsUnlockedItem(SaveData::Item::SpeedMeter));
  LogCapture again;
  app.reset();
  root.reset();
  StartGame("TestFree", &stored);
  EXPECT_FALSE(again.Contains("for free."));
}

TEST_F(MainTest, SpeedMeterIsHiddenUntilBought) {
  StartGame("TestLoop");
  EXPECT_FALSE(main->speedMeter->Active());
}

TEST_F(MainTest, LegacyLevelIndexOnlyEverRaisesTheSavedIndex) {
  struct Case {
    int legacy, saved, expected;
  } cases[] = {{5, 2, 5}, {1, 4, 4}, {0, 0, 0}};
  for (const Case& c : cases) {
    prefs->SetInt("levelIndex", c.legacy);
    SaveData progress = Progress(c.saved);
    StartGame("TestLoop", &progress);
    EXPECT_EQ(main->CurrentLevelIndex(), c.expected) << c.legacy << " over " << c.saved;
    EXPECT_EQ(StoredProgress().LevelIndex(), c.expected) << c.legacy << " over " << c.saved;
    app.reset();
    root.reset();
  }
}

TEST_F(MainTest, HiddenMoneyBuysMenInTableOrder) {
  // 1000 covers Second (150) but never Third (100000).
  SaveData progress = Progress(0, 1000);
  StartGame("TestAutoBuy", &progress);
  SaveData& s = main->GetSaveData();
  EXPECT_TRUE(s.IsUnlockedMan("Second"));
  EXPECT_FALSE(s.IsUnveiledMan("Third"));
  EXPECT_EQ(s.Money(), 850);
  EXPECT_EQ(s.UsingMan(), "Default");
  EXPECT_FALSE(main->moneyView->Visible());
  EXPECT_EQ(StoredProgress(), s);
}

TEST_F(MainTest, VisibleMoneyOnlyUnveilsAffordableMen) {
  SaveData progress = Progress(0, 200);
  StartGame("TestLoop", &progress);
  SaveData& s = main->GetSaveData();
  EXPECT_TRUE(s.IsUnveiledMan("Second"));
  EXPECT_FALSE(s.IsUnlockedMan("Second"));
  EXPECT_EQ(s.Money(), 200);
  // The speed meter (500) is above twice the money (400) and the rewarded value, so it stays hidden.
  EXPECT_FALSE(s.IsUnveiledItem(SaveData::Item::SpeedMeter));
  EXPECT_TRUE(main->settingsButton->BudgeVisible());
  EXPECT_TRUE(main->moneyView->Visible());
}

TEST_F(MainTest, MoneyThresholdUnveilsItemsBeforeTheyAreAffordable) {
  SaveData progress = Progress(0, 260);
  StartGame("TestLoop", &progress);
  // 500 ≤ 2 × 260: the speed meter is shown in the shop before the player can pay for it.
  EXPECT_TRUE(main->GetSaveData().IsUnveiledItem(SaveData::Item::SpeedMeter));
  EXPECT_FALSE(main->GetSaveData().IsUnlockedItem(SaveData::Item::SpeedMeter));
  EXPECT_FALSE(main->GetSaveData().IsUnveiledItem(SaveData::Item::LevelSelection));
}

TEST_F(MainTest, SettingsScreenLevelChoiceMovesTheLevel) {
  UseOwnAssets({"LevelTables/TestLoop.json"}, "SettingsScenes/TestSettings");
  overlay = std::make_unique<FakeOverlay>();
  overlay->settings.selectedLevelIndex = 1;
  overlay->settings.selectedManName = "Second";
  SaveData progress = Progress(3);
  progress.UnlockMan("Second");
  LogCapture log;
  StartGame("TestLoop", &progress);
  main->settingsButton->Click();
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  EXPECT_EQ(overlay->settingsShown, 1);
  EXPECT_EQ(main->CurrentLevelIndex(), 1);
  EXPECT_EQ(main->GetSaveData().UsingMan(), "Second");
  EXPECT_TRUE(log.Contains("SelectedMan: Second"));
  EXPECT_EQ(StoredProgress().UsingMan(), "Second");
}

// The colour the man on the course wears after the settings screen: a colouring cancelled there
// takes the colour off him at once, a stored one puts it on.
TEST_F(MainTest, TheManOnTheCourseWearsTheColourLeftBySettings) {
  // The base colour of the player's body material.
  auto bodyColor = [this] {
    Color c;
    for (auto* r : main->CurrentLevel()->GetPlayer()->GetNode()->GetComponentsInChildren<MeshRenderer>())
      for (auto& m : r->SharedMaterials())
        if (m && m->name == "Man") c = m->GetColor("_BaseColor");
    return c;
  };
  const Color ownSkin(0.85f, 0.85f, 0.88f, 1);
  struct Case {
    std::optional<Vector3> before, after;
  } cases[] = {{Vector3(1, 0, 0), std::nullopt}, {std::nullopt, Vector3(0, 0, 1)}};
  for (const Case& c : cases) {
    UseOwnAssets({"Men/Default.json", "Levels/Test/Hazards.json", "Levels/Test/Obstacle.json"},
                 "SettingsScenes/TestSettings");
    WriteAsset("LevelTables/TestColour.json", R"({"rootPath": "Test", "levelNames": ["Hazards"],
        "men": [{"name": "Default", "price": 0}], "settingsSceneName": "TestSettings", "moneyVisible": true})");
    overlay = std::make_unique<FakeOverlay>();
    SaveData progress = Progress(0);
    progress.UnlockColoring("Default");
    if (c.before) progress.SetManColor("Default", *c.before);
    overlay->settings.saveDataDirty = true;
    overlay->onSettings = [this, &c] {
      if (c.after)
        main->GetSaveData().SetManColor("Default", *c.after);
      else
        main->GetSaveData().ResetManColor("Default");
    };
    StartGame("TestColour", &progress);
    ASSERT_TRUE(main->CurrentLevel() && main->CurrentLevel()->GetPlayer());
    EXPECT_EQ(bodyColor().g == ownSkin.g, !c.before);
    main->settingsButton->Click();
    Frames(3);
    ASSERT_EQ(overlay->settingsShown, 1);
    Color now = bodyColor();
    if (c.after) {
      EXPECT_GT(now.b, now.r + 0.3f);
    } else {
      EXPECT_NEAR(now.r, ownSkin.r, 1e-4f);
      EXPECT_NEAR(now.g, ownSkin.g, 1e-4f);
      EXPECT_NEAR(now.b, ownSkin.b, 1e-4f);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(MainTest, WithoutOverlaySceneTheSettingsClickIsSkipped) {
  StartGame("TestLoop");
  main->settingsButton->Click();
  Frames(3);
  EXPECT_FALSE(main->settingsButton->Clicked());
  EXPECT_EQ(main->LevelsStarted(), 1);
  EXPECT_FALSE(main->CurrentLevel()->End());
}

TEST_F(MainTest, AnOfferAfterADeathLeavesTheFailedBannerToTheRetriedLevel) {
  UseOwnAssets({"LevelTables/TestOffer22.json"}, "OfferScenes/TestOffer");
  overlay = std::make_unique<FakeOverlay>();
  SaveData progress = Progress(0, 200);
  StartGame("TestOffer22", &progress);
  main->CurrentLevel()->ForceFail(false);
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  ASSERT_EQ(overlay->offered.size(), 1u);
  EXPECT_TRUE(main->FailedBanner().Visible());
}

TEST_F(MainTest, OffersTheNewestLockedManAfterALevel) {
  struct Case {
    const char* table;
    size_t offersAfterTwoLevels;
  } cases[] = {{"TestOffer22", 1}, {"TestOffer21", 2}};
  for (const Case& c : cases) {
    UseOwnAssets({"LevelTables/TestOffer21.json", "LevelTables/TestOffer22.json"}, "OfferScenes/TestOffer");
    overlay = std::make_unique<FakeOverlay>();
    // 200 unveils Second (150) without buying him; the badge stays up while he is not taken.
    SaveData progress = Progress(0, 200);
    StartGame(c.table, &progress);
    for (int level = 2; level <= 3; ++level) {
      main->CurrentLevel()->ForceClear();
      ASSERT_TRUE(RunUntilLevelsStarted(level)) << c.table;
    }
    EXPECT_EQ(overlay->offered.size(), c.offersAfterTwoLevels) << c.table;
    EXPECT_EQ(overlay->offered.front(), "Second") << c.table;
    app.reset();
    root.reset();
    std::filesystem::remove_all(dir / "assets");
  }
}

TEST_F(MainTest, AcceptedOfferMakesTheManTheOneInUse) {
  UseOwnAssets({"LevelTables/TestOffer22.json"}, "OfferScenes/TestOffer");
  overlay = std::make_unique<FakeOverlay>();
  overlay->acceptOffer = true;
  SaveData progress = Progress(0, 200);
  LogCapture log;
  StartGame("TestOffer22", &progress);
  main->CurrentLevel()->ForceClear();
  ASSERT_TRUE(RunUntilLevelsStarted(2));
  EXPECT_TRUE(log.Contains("Bought Man: Second"));
  EXPECT_EQ(main->GetSaveData().UsingMan(), "Second");
  EXPECT_FALSE(main->settingsButton->BudgeVisible());
  EXPECT_EQ(StoredProgress().UsingMan(), "Second");
}

TEST_F(MainTest, AClearIsKeptWhenTheGameIsEndedOnTheOfferThatFollows) {
  UseOwnAssets({"LevelTables/TestOffer22.json"}, "OfferScenes/TestOffer");
  overlay = std::make_unique<FakeOverlay>();
  overlay->holdOffer = true;
  SaveData progress = Progress(0, 200);
  StartGame("TestOffer22", &progress);
  main->CurrentLevel()->ForceClear();
  for (int i = 0; i < 400 && overlay->offered.empty(); ++i) Frames(1);
  ASSERT_EQ(overlay->offered.size(), 1u);
  Frames(3);
  // The game is killed here: what a new run reads is what was stored by now.
  SaveData stored = StoredProgress();
  EXPECT_EQ(stored.LevelIndex(), 1);
  EXPECT_EQ(stored.Money(), 300);
  EXPECT_EQ(stored, main->GetSaveData());
  app.reset();
  root.reset();
  prefs = OpenPreferences();
  overlay->holdOffer = false;
  Launch();
  EXPECT_EQ(main->CurrentLevelIndex(), 1);
  EXPECT_EQ(main->GetSaveData().Money(), 300);
}

TEST_F(MainTest, SceneBuiltFromATemplateRunsTheLoopHeadless) {
  Store("TestLoop");
  Preferences::ResetShared();
  app = std::make_unique<Application>();
  root = std::make_unique<Node>("World");
  Template scene = Template::Parse(R"({"name": "Scene", "children": [
      {"name": "SystemService", "components": [{"type": "SystemService"}]},
      {"name": "Main", "components": [{"type": "Main", "deathWait": 0.25, "systemService": "SystemService"}]}]})",
                                   "scene");
  Node* built = Instantiate(scene, root.get());
  main = built->Find("Main")->GetComponent<Main>();
  ASSERT_TRUE(main);
  EXPECT_EQ(main->deathWait, 0.25f);
  app->RunFrame();
  for (int level = 1; level <= 3; ++level) {
    ASSERT_TRUE(main->CurrentLevel());
    main->CurrentLevel()->ForceClear();
    ASSERT_TRUE(RunUntilLevelsStarted(level + 1));
  }
  EXPECT_EQ(main->GetSaveData().LevelIndex(), 3);
  // 100 + 110 + 110 for the clears at indices 0, 1 and 2.
  EXPECT_NEAR(main->GetSaveData().Money(), 320, 1e-9);
  app.reset();
  root.reset();
  Preferences::ResetShared();
  EXPECT_EQ(StoredProgress().LevelIndex(), 3);
}

TEST_F(MainTest, RivalJoinsFromTheLevelHisVersionNames) {
  struct Case {
    const char* enemy;
    int levelIndex;
    const char* name;
  } cases[] = {{"Enemy_11", 3, ""}, {"Enemy_11", 4, "Default"}, {"Enemy_12", 0, ""},
               {"Enemy_12", 1, "Default"}, {"Enemy_13", 1, "Default"}, {"Enemy_10", 9, ""}};
  for (const Case& c : cases) {
    SaveData progress = Progress(c.levelIndex);
    StartGame("TestLoop", &progress, c.enemy);
    // Nobody can buy Second yet, so the rival is one of the player's own men.
    EXPECT_EQ(main->CurrentLevel()->EnemyManName(), c.name) << c.enemy << " at " << c.levelIndex;
    app.reset();
    root.reset();
  }
}

TEST_F(MainTest, RivalShowsOffTheNextAffordableMan) {
  SaveData progress = Progress(4, 150);
  StartGame("TestLoop", &progress);
  EXPECT_EQ(main->CurrentLevel()->EnemyManName(), "Second");
}

TEST_F(MainTest, ALevelPlacedUnderTheDriverIsUsedInsteadOfTheTable) {
  Store("TestBroken");
  app = std::make_unique<Application>();
  root = std::make_unique<Node>("Scene");
  service = root->AddChild("SystemService")->AddComponent<CountingService>();
  service->SetPreferences(*prefs);
  main = root->AddChild("Main")->AddComponent<Main>();
  main->systemService = service;
  Level* placed = main->GetNode()->AddChild("Placed")->AddComponent<Level>();
  app->AddRoot(service);
  app->AddRoot(main);
  LogCapture log;
  app->RunFrame();
  EXPECT_EQ(main->CurrentLevel(), placed);
  EXPECT_TRUE(log.Contains("シーンに置いてあるレベルを使います。Resourcesからロードしません。", LogType::Warning));
  EXPECT_FALSE(log.Contains("LevelLoadFailure"));
}
