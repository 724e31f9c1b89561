#include "game/GameScene.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/input/Input.h"
#include "framework/StorageTestSupport.h"
#include "framework/SystemServiceSaveData.h"
#include "framework/UserDataStore.h"
#include "game/Level.h"
#include "game/Main.h"
#include "game/overlay/OverlayScene.h"

using Velbo::HyperCasual::SystemServiceSaveData;
using Velbo::HyperCasual::UserDataStore;

namespace {
// The game's scene on the shared preferences of the test's data folder, with its table chosen.
class GameSceneTest : public StorageTest {
 protected:
  void Play(const std::string& table) {
    SystemServiceSaveData record(250, false);
    record.testGroupAssigned = true;
    record.testGroupValues = {"LevelTable_" + table, "Light_0", "SettingsIcon_29", "Vibration_0", "Sound_21",
                              "Enemy_11"};
    prefs->SetString(UserDataStore::Key, ToJson(record).dump());
    prefs->Save();
    Preferences::ResetShared();
    app = std::make_unique<Application>();
    game = std::make_unique<GameScene>(*app, 540, 960);
    app->hooks.pollInput = [this] {
      Input::BeginFrame();
      game->PollInput();
      return true;
    };
  }
  void TearDown() override {
    game.reset();
    app.reset();
    Preferences::ResetShared();
    StorageTest::TearDown();
  }
  std::unique_ptr<Application> app;
  std::unique_ptr<GameScene> game;
};
}  // namespace

// A game that cannot be played says why, naming its table, from its first frame on.
TEST_F(GameSceneTest, AGameWithNothingToPlaySaysWhyNamingTheTable) {
  struct Case {
    const char* table;
    const char* reason;
  } cases[] = {{"NoSuchTable", "LevelTable (NoSuchTable) not found."},
               {"TestBroken", "LevelTable (TestBroken) has no level that can be played."}};
  for (const Case& c : cases) {
    LogCapture quiet;
    Play(c.table);
    app->RunFrame();
    EXPECT_EQ(game->StopReason(), c.reason);
    EXPECT_EQ(game->GetMain().CurrentLevel(), nullptr);
    TearDown();
    SetUp();
  }
}

// The autopilot plays the game's own levels: the man walks from the start of the first one.
TEST_F(GameSceneTest, TheAutopilotPlaysTheGamesOwnLoop) {
  Play("27");
  game->autopilot.emplace();
  LogCapture quiet;
  for (int i = 0; i < 300; ++i) app->RunFrame();
  EXPECT_EQ(game->StopReason(), "");
  Level* level = game->GetMain().CurrentLevel();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(game->autopilot->Down());
  EXPECT_GT(level->Progress(), 0.1f);
  EXPECT_EQ(quiet.Count(LogType::Exception), 0);
}

// The autopilot plays on past the screens between levels: the offer after the first clear is
// shown, then tapped away on empty space, and the next level is played and cleared.
TEST_F(GameSceneTest, TheAutopilotTapsAwayTheOfferAndPlaysOn) {
  Play("27");
  game->autopilot.emplace();
  LogCapture quiet;
  int screenFrames = 0;
  for (int i = 0; i < 60 * 80 && game->GetMain().CurrentLevelIndex() < 2; ++i) {
    app->RunFrame();
    screenFrames += game->Overlay() && game->Overlay()->HasContents();
  }
  // Shown for about the autopilot's second before its tap, not for ever.
  EXPECT_GT(screenFrames, 30);
  EXPECT_LT(screenFrames, 60 * 5);
  EXPECT_EQ(game->GetMain().CurrentLevelIndex(), 2);
  EXPECT_EQ(quiet.Count(LogType::Exception), 0);
}
