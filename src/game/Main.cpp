/*
 * Drives the game from start-up through an endless run of levels. StartUp loads the variants, the
 * level table and the save data, builds the LevelSession and starts CoGameLoop, which plays one
 * CoLevel after another. Each CoLevel loads a level, waits frame by frame for its end or for a
 * request to move, then settles money, progress, advertisement and offer. Meanwhile the engine
 * callbacks step the session, or the overlay screen alone while that has contents.
 * levelMoveRequest carries button presses and settings choices into the loop, and
 * currentLevelIndex is the level being played, which can differ from the saved frontier.
 */
#include "game/Main.h"

#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Screen.h"
#include "engine/render/Gui.h"
#include "engine/render/RenderSettings.h"
#include "framework/ISoundManager.h"
#include "framework/ui/UiLayout.h"
#include "framework/ui/UiPainter.h"
#include "game/Player.h"
#include "math/MathUtility.h"

TW_REGISTER_COMPONENT(Main)

using Velbo::HyperCasual::MultiPointerInputModule;
using Velbo::HyperCasual::PointerState;
using Item = SaveData::Item;

// Default objects for the parts of the play screen. The constructor points the members at them, so
// the code below can call these parts without a null check.
struct Main::StandIns {
  Velbo::HyperCasual::LevelComplete levelComplete;
  MoneyView moneyView;
  RetryButton retryButton;
  SettingsButton settingsButton;
  SpeedMeter speedMeter;
  LevelIndexView levelIndexView;
  BluredScreenRenderer bluredScreenRenderer;
  CpiTestKitStandIn cpiTestKit;
};

Main::Main() : standIns(std::make_unique<StandIns>()), random(std::random_device{}()) {
  levelComplete = &standIns->levelComplete;
  moneyView = &standIns->moneyView;
  retryButton = &standIns->retryButton;
  settingsButton = &standIns->settingsButton;
  speedMeter = &standIns->speedMeter;
  levelIndexView = &standIns->levelIndexView;
  bluredScreenRenderer = &standIns->bluredScreenRenderer;
  cpiTestKit = &standIns->cpiTestKit;
  // The banner animates with the driver's frame, so that it freezes behind a screen like the rest.
  levelComplete->autoUpdate = false;
}

Main::~Main() = default;

void Main::OnCreated() {
  // Registering as a root lets the running application reach this driver; without an application
  // the component is still created.
  if (Application* app = Application::Current()) app->AddRoot(this);
}

void Main::OnDestroy() {
  // CoGameLoop was started with this object as its owner. It has to stop here, or it would resume
  // on a destroyed driver.
  if (Application* app = Application::Current()) app->Routines().StopOwnedBy(this);
}

// ---------------------------------------------------------------- start-up

void Main::Start() {
  try {
    StartUp();
  } catch (const std::exception& e) {
    // Kept for the executable, which stops with it; the engine logs the error as usual.
    startUpError = e.what();
    throw;
  }
}

void Main::StartUp() {
  Time::SetTargetFrameRate(Velbo::HyperCasual::SystemService::ToFrameRate(
      Velbo::HyperCasual::SystemService::DisplayRefreshRate()));
  if (!systemService) throw std::runtime_error("Main: no systemService is set.");

  abTests = std::make_unique<AbTests>();
  auto entries = abTests->CreateEntries();
  systemService->ManualStart(cpiTestKit, entries, nullptr);
  systemService->OnPrevLevelButton = [this] { levelMoveRequest = -1; };
  systemService->OnNextLevelButton = [this] { levelMoveRequest = +1; };

  // The assignment is fetched before the table name and the variants are read from abTests, and
  // the table must be loaded before VariantSettings can be derived from both.
  abTests->FetchAssigned(*systemService);
  levelTable = LevelTable::Load(abTests->LevelTableName());
  if (!levelTable) throw std::runtime_error("LevelTable (" + abTests->LevelTableName() + ") not found.");
  variants = VariantSettings::From(*abTests, *levelTable);

  saveData = std::make_unique<SaveData>(systemService->LoadUserData<SaveData>());
  bool changed = false;

  // Only a price of exactly 0 unlocks an item. The changes are gathered in `changed`, so that
  // start-up saves once, after the man, the level index and the unveiling have been settled too.
  auto unlockFree = [&](Item item, const char* line) {
    if (!saveData->IsUnlockedItem(item) && levelTable->GetItemPrice(item) == 0) {
      saveData->UnlockItem(item);
      Log::Info(line);
      changed = true;
    }
  };
  unlockFree(Item::LevelSelection, "Unlock Level Selection for free.");
  unlockFree(Item::SpeedMeter, "Unlock SpeedMeter for free.");

  speedMeter->ManualStart();
  if (!saveData->IsUnlockedItem(Item::SpeedMeter)) speedMeter->SetActive(false);
  // The sun is turned before the session is made, since the session keeps the scene's sun rotation
  // for levels that do not set their own.
  if (variants.turnedLight && mainLight) mainLight->GetNode()->localRotation = Quaternion::Euler(45, -60, 0);

  moneyView->ManualStart();
  retryButton->ManualStart(levelTable->RetryVersion());
  settingsButton->ManualStart(abTests->SettingsIconVersion());
  bluredScreenRenderer->ManualStart(Screen::Width(), Screen::Height());

  if (saveData->UsingMan().empty()) {
    // front() has an element to give, because LevelTable::Parse refuses a table without men.
    saveData->UnlockMan(levelTable->Men().front().Name());
    changed = true;
  }

  int legacyLevelIndex = systemService->Prefs().GetInt(levelIndexKey, 0);
  // The older preference can only move progress forward: 12 against a saved 9 gives 12, while 3
  // against 9 changes nothing.
  if (legacyLevelIndex > saveData->LevelIndex()) {
    saveData->OverrideLevelIndex(legacyLevelIndex);
    changed = true;
  }
  currentLevelIndex = saveData->LevelIndex();

  // Called on its own line, because inside the `||` below it would be skipped whenever `changed`
  // was already true.
  bool unveiled = TryUnveilAndUnlock();
  if (unveiled || changed) SaveUserData();

  if (cameraController) cameraController->ManualStart();
  levelIndexView->Hide();
  pointerState = std::make_unique<PointerState>();
  offeredManNames.clear();

  LevelSession::Stage stage;
  stage.levelParent = GetNode();
  stage.look = SceneRenderSettings();
  stage.sun = mainLight;
  stage.rig = cameraController;
  stage.camera = mainCamera;
  stage.cameraSettings = &cameraSettings;
  stage.cameraVersion = variants.cameraVersion;
  session = std::make_unique<LevelSession>(stage, *pointerState);
  // The meter pointer is read at each call and not captured, so a meter assigned later is the one
  // that gets fed.
  session->speedMeter = [this](float dt, float speed) { speedMeter->ManualFixedUpdate(dt, speed); };
  Application::Current()->Routines().Start(CoGameLoop(), this);
  // The first load runs at once: a table with nothing playable is configuration that stops start-up.
  if (levelLoadFailed)
    throw std::runtime_error("LevelTable (" + abTests->LevelTableName() + ") has no level that can be played.");
}

// ---------------------------------------------------------------- engine callbacks

void Main::FixedUpdate() {
  float dt = Time::FixedDeltaTime();
  if (overlayScene && overlayScene->HasContents()) {
    // The level waits frozen behind the screen; only the overlay's own physics runs.
    overlayScene->ManualFixedUpdate(dt);
    return;
  }
  if (!LevelActive()) return;
  session->FixedUpdate(dt, levelTable->EnemySpeedControlFactor());
}

void Main::Update() {
  // pointerState is created late in StartUp, so until then, or after a start-up that threw before
  // that point, frames do nothing.
  if (!pointerState) return;
  float dt = Time::DeltaTime();
  // Pointers are followed before the overlay check, so their positions stay current while a screen
  // covers the level.
  if (inputHandler) pointerState->UpdatePositions(*inputHandler);
  if (overlayScene && overlayScene->HasContents()) {
    overlayScene->ManualUpdate(dt, *this);
    return;
  }
  if (!LevelActive()) return;
  moneyView->ManualUpdate(dt);
  // The retry button is updated before the speed meter, which is handed the button's visibility of
  // this same frame.
  retryButton->ManualUpdate(dt, pointerState->AnyDown(), CurrentLevel()->GetPlayer());
  speedMeter->ManualUpdate(dt, retryButton->Visible());
  levelComplete->ManualUpdate(dt);
  holdHint.ManualUpdate(dt);
  levelFailed.ManualUpdate(dt);
  session->Update(dt);
}

void Main::DrawPlayScreen() {
  if (overlayScene && overlayScene->HasContents()) return;
  if (!LevelActive() || !Gui::IsInitialized()) return;
  // The font scale is set before anything is drawn, so that all texts of this screen follow the
  // current layout's size.
  Gui::SetFontScale(Velbo::UiLayout::FromScreen().Scale());
  Velbo::UiPainter painter = Velbo::UiPainter::ForFrame();
  speedMeter->Draw(painter);
  levelComplete->Draw(painter);
  levelFailed.Draw(painter);
  retryButton->Draw(painter);
  levelIndexView->Draw(painter);
  settingsButton->Draw(painter);
  moneyView->Draw(painter);
  holdHint.Draw(painter);
}

void Main::LateUpdate() {
  if (inputHandler) inputHandler->ManualLateUpdate();
}

void Main::OnPointerDown(const MultiPointerInputModule::PointerEvent& e) {
  // Stays set for the life of this driver: LoadLevel shows the hold hint only while no press has
  // been seen.
  pressedOnce = true;
  holdHint.Hide();
  if (pointerState) pointerState->OnDown(e.pointerId, e.position);
}

void Main::OnPointerUp(const MultiPointerInputModule::PointerEvent& e) {
  if (pointerState) pointerState->OnUp(e.pointerId);
}

// ---------------------------------------------------------------- the level loop

Co Main::CoGameLoop() {
  // Only LoadLevel sets the flag, when neither a placed level nor the table gave one. Ordinary
  // ends, retries and moves all come back here for the next round.
  while (!levelLoadFailed) {
    Co one = CoLevel();
    co_await one;
    // A level routine that ended by an error goes on to the next one a frame later, so that a fault
    // that comes back every time cannot spin the loop within one frame.
    if (one.Failed()) co_await NextFrame{};
  }
  Log::Error("Main: no level could be loaded; the level loop has stopped.");
}

// Plays one level from loading to the save after it. It leaves currentLevelIndex at the level to
// load next, so the caller only has to run it again.
Co Main::CoLevel() {
  if (!LoadLevel()) co_return;
  ++levelsStarted;
  systemService->OnLevelStart(true);
  // Unloading is immediate here; the previous level's templates are released at once.
  Resources::UnloadAll();
  TryShowSettingsButton();
  bool skipAd = false;

  Level* level = nullptr;
  // Looks once per frame for the settings button, the level's end, a retry or a move request. The
  // settings screen is awaited inside the loop, so a level chosen there is acted on right after it
  // closes.
  for (;;) {
    if (settingsButton->Clicked()) {
      PlaySe("決定ボタンを押す7", -6, false, true, 1, 0);
      TryVibrateWeak();
      settingsButton->ResetClicked();
      co_await CoShowSettings();
    }
    // The settings screen may have changed the man, never the level; a level gone ends the routine.
    level = CurrentLevel();
    if (!level) co_return;
    if (!level->End()) {
      if (retryButton->Clicked()) {
        retryButton->ResetClicked();
        // A request of 0 is still a request: the optional is tested for having a value, not for
        // being non-zero. Retry thus leaves the loop and loads the same index again.
        levelMoveRequest = 0;
        skipAd = true;
      }
      if (!levelMoveRequest) {
        co_await NextFrame{};
        continue;
      }
    }
    break;
  }

  settingsButton->Hide();
  // Copied again just before the wait, so a value changed while the level ran still counts.
  session->deathWait = deathWait;
  // A move request comes before the level's own result, so a level left this way gives no money
  // and reports neither a clear nor a failure.
  if (levelMoveRequest) {
    // The sum may leave the table's range, because LevelTable::LevelPath wraps it: going back from
    // 0 gives -1, which names the last level.
    currentLevelIndex += *levelMoveRequest;
    levelMoveRequest.reset();
  } else if (level->Cleared()) {
    SetFog(false, std::nullopt);
    levelComplete->Show();
    PlaySe("シーン切り替え2", -9, false, true, std::uniform_real_distribution<float>(1.5f, 2.5f)(random), 0);
    TryVibrateWeak();
    // Paid before the index moves on, so the amount follows the level just cleared.
    GetMoney(1);
    co_await session->CoEndWait();
    int saved = saveData->LevelIndex();
    // Only a clear at the frontier advances the save. With 7 saved, clearing 7 makes both indexes
    // 8, while clearing 4 again goes on to 5 and leaves 7 saved.
    if (currentLevelIndex == saved) {
      // The flag is true only at the table's last level on the first pass. With 20 levels, index
      // 19 gives true; the saved index then grows past the count, so 39 gives false.
      cpiTestKit->OnLevelEnd(currentLevelIndex + 1 == levelTable->Count());
      saveData->IncrementLevelIndex();
      systemService->OnLevelEnd(true);
      // The unveiling limits depend on the saved level index, so they are tried again after it has
      // grown, although GetMoney has just tried them.
      TryUnveilAndUnlock();
      currentLevelIndex = saveData->LevelIndex();
    } else {
      int old = currentLevelIndex;
      currentLevelIndex += 1;
      if (old < saved)
        systemService->OnPastLevelEnd(true);
      else
        Log::Error("current level index > saveData.LevelIndex.");
    }
    // The clear is kept at once: the advertisement and the offer that follow can last, and a game
    // ended there must not lose a level whose end the analytics and the kit have already counted.
    SaveUserData();
  } else if (PlayerCrashed()) {
    levelFailed.Show();
    co_await session->CoEndWait();
    ReportFailure();
  } else {
    levelFailed.Show();
    ReportFailure();
  }

  // A retry goes straight back to loading, past both the advertisement and the offer.
  if (skipAd) {
    SaveUserData();
    co_return;
  }
  co_await systemService->CoTryShowInterstitial(60, "");
  // Money is given only for an advertisement that was shown. After a clear, currentLevelIndex has
  // already moved, so the amount follows the coming level.
  if (systemService->LastInterstitialShown()) {
    GetMoney(levelTable->InterstitialValue());
    SaveUserData();
  }
  // The offer is tied to the badge on the settings button, so it comes only while the badge is
  // showing.
  if (!levelTable->OfferSceneName().empty() && settingsButton->BudgeVisible()) co_await CoOffer();
  SaveUserData();
}

void Main::ReportFailure() {
  // The index stays, so the same level loads again.
  if (currentLevelIndex == saveData->LevelIndex())
    systemService->OnLevelFail(true);
  else
    systemService->OnPastLevelFail(true);
}

bool Main::LoadLevel() {
  levelComplete->Hide();
  retryButton->Hide();
  // The old level has to be gone before the search below, which would otherwise find it and take
  // it for one placed in the scene.
  session->Unload();
  session->deathWait = deathWait;

  Level* placed = GetNode()->GetComponentInChildren<Level>();
  if (placed) {
    Log::Warning("シーンに置いてあるレベルを使います。Resourcesからロードしません。");
    // One that cannot start is gone afterwards, so the table is used instead.
    if (!session->StartPlaced(*placed, StartOptionsFor(*placed, currentLevelIndex))) placed = nullptr;
  }
  if (!placed) {
    int firstIndex = currentLevelIndex;
    int firstSaved = saveData->LevelIndex();
    auto started = session->StartFromTable(
        *levelTable, currentLevelIndex, [this](const Level& level, int index) { return StartOptionsFor(level, index); },
        [this](int index) {
          // The frontier moves past a level that cannot be played.
          if (index == saveData->LevelIndex()) {
            saveData->IncrementLevelIndex();
            SaveUserData();
          }
        });
    if (!started) {
      // Nothing playable was found, so no level was really skipped: the progress stays as it was.
      if (saveData->LevelIndex() != firstSaved) {
        saveData->OverrideLevelIndex(firstSaved);
        SaveUserData();
      }
      levelLoadFailed = true;
      Log::Error("LevelLoadFailure: " + std::to_string(LevelSession::kLoadAttempts) +
                 " consecutive levels from index " + std::to_string(firstIndex) + " could not be loaded.");
      return false;
    }
    // The level that started may lie beyond the one asked for. Taking over its index keeps the
    // payout and the comparison with the saved index in step with what is on screen.
    currentLevelIndex = *started;
  }
  // The session has set the level's fog.
  cpiTestKit->OnLevelStart();
  TryShowLevelIndex();
  // A new player is told to hold the screen until he first does.
  if (saveData->LevelIndex() == 0 && !pressedOnce) holdHint.Show();
  if (!variants.badgeMarksChanges) TryShowSettingsBudge0();
  if (!moneyView->Visible() && levelTable->MoneyVisible() && saveData->Money() >= 1) moneyView->Show(saveData->Money());
  // Smoothing restarts from the new player's speed, so the last level's speed does not run into
  // the first readings.
  speedMeter->ResetSmoothing(PlayerSpeed());
  return true;
}

Level::StartOptions Main::StartOptionsFor(const Level& level, int levelIndex) {
  Level::StartOptions o;
  o.soundManager = soundManager;
  o.vibrator = vibrator;
  o.manName = saveData->UsingMan();
  o.manColor = saveData->GetUsingManColor();
  o.variants = variants;
  // The rival's template and his man are chosen separately. Below rivalFromLevelIndex the template
  // is still handed over, but the man's name keeps its default. A template that fails to load is
  // only logged, and the level starts without it.
  if (!level.NoEnemy() && variants.rivalTemplate != VariantSettings::RivalTemplate::None) {
    const std::string& path =
        variants.rivalTemplate == VariantSettings::RivalTemplate::Version12 ? enemyPrefab12 : enemyPrefab11;
    if (!path.empty()) {
      try {
        o.enemyPrefab = Resources::LoadTemplate(path);
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
    if (levelIndex >= variants.rivalFromLevelIndex) o.enemyManName = SelectEnemyMan();
  }
  return o;
}

// ---------------------------------------------------------------- money and unveiling

void Main::GetMoney(double multiplier) {
  double e = MathUtility::ApproxExp2(levelTable->InflationRatio() * currentLevelIndex);
  // The wallet appears with the old balance before the money is added, so that the delta set below
  // has a starting amount to apply to.
  if (levelTable->MoneyVisible() && !moneyView->Visible()) moneyView->Show(saveData->Money());
  double delta = MathUtility::RoundForMoney(multiplier * 100 * e);
  saveData->AddMoney(delta);
  moneyView->SetDelta(delta);
  TryUnveilAndUnlock();
  if (!variants.badgeMarksChanges) TryShowSettingsBudge0();
}

// Unveils what is within reach and, when the wallet is hidden, also buys men. It returns true for
// an item unveiled or a man bought; a man merely unveiled counts only for the badge. Callers save
// the result themselves.
bool Main::TryUnveilAndUnlock() {
  double rewarded = levelTable->CalcRewardedValue(saveData->LevelIndex());
  double threshold = levelTable->UnveilMoneyThresholdMultiplier();
  bool result = false;
  bool changed = false;

  for (Item item : SaveData::EnumerateItems()) {
    if (saveData->IsUnlockedItem(item) || saveData->IsUnveiledItem(item)) continue;
    double price = levelTable->GetItemPrice(item);
    double money = saveData->Money();
    // Three ways into reach: the money itself, one reward, or the money times the threshold. With
    // 400 in hand, a reward of 500 and a threshold of 2, a price of 700 is unveiled and 900 is
    // not.
    if (price <= money || price <= rewarded || price <= money * threshold) {
      saveData->UnveilItem(item);
      result = changed = true;
    }
  }

  for (const LevelTable::Man& man : levelTable->Men()) {
    if (saveData->IsUnlockedMan(man.Name())) continue;
    double price = man.Price();
    // Read again for each man, because a purchase in this loop lowers it. With 500 in hand and two
    // men at 300, the first is bought and the remaining 200 no longer pays for the second.
    double money = saveData->Money();
    bool due;
    if (price <= money) {
      // Without a visible wallet the player never shops: men are bought as soon as they are affordable.
      if (!levelTable->MoneyVisible() && saveData->SpendMoney(price)) {
        moneyView->SetDelta(-price);
        saveData->UnlockMan(man.Name());
        result = changed = true;
      }
      due = true;
    } else {
      due = price <= rewarded || price <= money * threshold;
    }
    if (due && !saveData->IsUnveiledMan(man.Name())) {
      saveData->UnveilMan(man.Name());
      changed = true;
    }
  }

  // The multiplier widens the reach by a quarter: with a reward worth 200, prices up to 250 are
  // enough reason to load an advertisement.
  if (levelTable->NeedsLoadingRewarded(*saveData, 1.25)) systemService->LoadRewarded();
  if (changed && variants.badgeMarksChanges) settingsButton->ShowBudge();
  return result;
}

// ---------------------------------------------------------------- settings button, badge, level number

void Main::TryShowSettingsButton() {
  int unlockedMen = 0;
  bool lockedBuyable = false;
  for (const LevelTable::Man& man : levelTable->Men()) {
    if (saveData->IsUnlockedMan(man.Name()))
      ++unlockedMen;
    else if (levelTable->CanBuy(man.Price(), *saveData, 1))
      lockedBuyable = true;
  }
  // The button appears only when the settings screen has something to offer: vibration to switch,
  // an unveiled item, levels to choose from, a second man to change to, or a man within reach.
  bool show = (systemService->HasVibrator() && variants.vibration) || saveData->HasAnyUnveiledItem() ||
              (saveData->IsUnlockedItem(Item::LevelSelection) && saveData->LevelIndex() > 0) || unlockedMen >= 2 ||
              lockedBuyable;
  if (show)
    settingsButton->Show();
  else
    settingsButton->Hide();
  // Only the first level of a run looks for something to buy here; later the badge follows the
  // unveiling or the calls to TryShowSettingsBudge0.
  if (firstFrame) {
    firstFrame = false;
    if (levelTable->HasBuyableItem(*saveData)) settingsButton->ShowBudge();
  }
}

void Main::TryShowSettingsBudge0() {
  if (levelTable->HasBuyableItem(*saveData))
    settingsButton->ShowBudge();
  else
    settingsButton->HideBudge();
}

void Main::TryShowLevelIndex() {
  // The number shown is the saved frontier, also while an earlier level is replayed; at 0 it stays
  // hidden.
  if (variants.levelIndexShown && saveData->LevelIndex() > 0)
    levelIndexView->Show(saveData->LevelIndex());
  else
    levelIndexView->Hide();
}

// ---------------------------------------------------------------- men

std::string Main::SelectEnemyMan() {
  std::vector<const LevelTable::Man*> unlocked;
  for (const LevelTable::Man& man : levelTable->Men()) {
    if (saveData->IsUnlockedMan(man.Name())) {
      unlocked.push_back(&man);
      continue;
    }
    // The rival shows off the next man the player could get.
    if (levelTable->CanBuy(man.Price(), *saveData, 1)) return man.Name();
  }
  if (unlocked.empty()) return "";
  // Both bounds of the distribution are included, hence size - 1; the empty list was dealt with
  // above, so the range is valid.
  int r = std::uniform_int_distribution<int>(0, (int)unlocked.size() - 1)(random);
  return unlocked[r]->Name();
}

std::string Main::SelectManOffered() {
  const auto& men = saveData->Men();
  // Walks the save's list from its end, so the offer is the last man still locked, whatever he
  // costs.
  for (auto it = men.rbegin(); it != men.rend(); ++it)
    if (!it->Unlocked()) return it->Name();
  return "";
}

// ---------------------------------------------------------------- overlay screens

Co Main::CoLoadOverlayScene() {
  // The scene is made on first use and kept for later screens. It may still be null afterwards, so
  // callers check it.
  if (overlayScene) co_return;
  if (overlaySceneLoader) overlayScene = overlaySceneLoader();
}

void Main::SetScreenOpen(bool open) {
  if (open)
    settingsButton->Hide();
  else
    settingsButton->Show();
  // The course's camera and light are switched off while a screen is open, and back on with the
  // settings button when it closes.
  if (mainCamera) mainCamera->enabled = !open;
  if (mainLight) mainLight->enabled = !open;
}

std::shared_ptr<const Template> Main::LoadScreenTemplate(const std::string& path) {
  // A table may name no screen at all; that skips the screen quietly.
  if (Resources::Resolve(path, {".json", ""}).empty()) return nullptr;
  try {
    return Resources::LoadTemplate(path);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  return nullptr;
}

void Main::UseMan(const std::string& name) {
  saveData->UseMan(name);
  SaveUserData();
  if (Level* level = CurrentLevel()) level->ChangeMan(saveData->UsingMan(), saveData->GetUsingManColor());
}

Co Main::CoOffer() {
  co_await CoLoadOverlayScene();
  std::string name = SelectManOffered();
  if (!overlayScene) {
    Log::Error("loading OverlayScene failed.");
    co_return;
  }
  if (name.empty()) co_return;
  if (variants.offerEachManOnce && offeredManNames.count(name)) co_return;
  // Noted before the screen opens, so with offerEachManOnce a man who was turned down is not
  // offered again in this run.
  offeredManNames.insert(name);

  auto offer = LoadScreenTemplate("OfferScenes/" + levelTable->OfferSceneName());
  if (!offer) co_return;

  // The blurred picture is taken from the main camera, so it has to be finished before
  // SetScreenOpen switches that camera off.
  co_await bluredScreenRenderer->CoRender(mainCamera);
  SetScreenOpen(true);
  IOverlayScene::OfferResult result;
  co_await overlayScene->CoShowOffer(offer, name, 1, result);
  SetScreenOpen(false);
  if (result.accepted) {
    Log::Info("Bought Man: " + name);
    UseMan(name);
    settingsButton->HideBudge();
  }
  if (levelTable->MoneyVisible()) moneyView->Show(saveData->Money());
  // Comes last because the overlay's contents are what holds back Update and FixedUpdate; the
  // level moves again only once they are gone.
  overlayScene->DestroyContents();
}

Co Main::CoShowSettings() {
  co_await CoLoadOverlayScene();
  if (!overlayScene) co_return;
  auto settings = LoadScreenTemplate("SettingsScenes/" + levelTable->SettingsSceneName());
  if (!settings) co_return;

  co_await bluredScreenRenderer->CoRender(mainCamera);
  SetScreenOpen(true);
  IOverlayScene::SettingsResult result;
  // Filled in beforehand, so a screen closed without a choice compares equal below and causes no
  // move.
  result.selectedLevelIndex = currentLevelIndex;
  co_await overlayScene->CoShowSettings(settings, levelTable->SettingsPhysicsTimeScale(), result);
  SetScreenOpen(false);

  // Stored as a distance, since CoLevel adds it to the current index: choosing 9 while on 4 gives
  // +5.
  if (result.selectedLevelIndex != currentLevelIndex) levelMoveRequest = result.selectedLevelIndex - currentLevelIndex;
  if (!result.selectedManName.empty()) {
    Log::Info("SelectedMan: " + result.selectedManName);
    UseMan(result.selectedManName);
  }
  if (result.saveDataDirty) SaveUserData();
  // The man on the course wears the saved colour, or his own skin again when the colouring was
  // cancelled there.
  if (Level* level = CurrentLevel())
    if (Player* player = level->GetPlayer()) {
      if (std::optional<Vector3> color = saveData->GetUsingManColor())
        player->SetColor(*color);
      else
        player->ResetColor();
    }
  if (levelTable->MoneyVisible()) moneyView->Show(saveData->Money());
  if (variants.badgeMarksChanges)
    settingsButton->HideBudge();
  else
    TryShowSettingsBudge0();
  // The meter may have been bought on this screen, and StartUp switches it off while it is locked.
  if (saveData->IsUnlockedItem(Item::SpeedMeter)) speedMeter->SetActive(true);
  overlayScene->DestroyContents();
}

// ---------------------------------------------------------------- helpers

void Main::TryVibrateWeak() {
  if (variants.vibration) systemService->VibrateWeak();
}

void Main::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay) {
  if (soundManager) soundManager->PlaySe(name, volume, loop, stopSame, pitch, delay, false);
}

void Main::SaveUserData() { systemService->SaveUserData(*saveData); }

RenderSettings* Main::SceneRenderSettings() const {
  // Searches from the scene's root, because the render settings need not lie below this node.
  return GetNode() ? GetNode()->Root()->GetComponentInChildren<RenderSettings>() : nullptr;
}

void Main::SetFog(bool enabled, std::optional<float> density) {
  RenderSettings* rs = SceneRenderSettings();
  if (!rs) return;
  // Without a density the old one stays, so the fog can be switched off without losing its
  // setting.
  if (density) rs->fogDensity = *density;
  rs->fog = enabled;
}
