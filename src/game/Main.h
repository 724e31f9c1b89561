#pragma once
// The game's root: starts the framework, loads the level table and the saved progress, steps the
// level and the physics, and runs the endless level loop (load, play, pay, advertise, offer, save).
#include <cfloat>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "engine/Application.h"
#include "engine/Co.h"
#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "framework/PhysicCameraController.h"
#include "framework/SystemService.h"
#include "framework/analytics/CpiTestKit.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"
#include "framework/ui/LevelComplete.h"
#include "game/AbTests.h"
#include "game/CameraSettings.h"
#include "game/Level.h"
#include "game/LevelSession.h"
#include "game/LevelTable.h"
#include "game/SaveData.h"
#include "game/VariantSettings.h"
#include "game/overlay/BluredScreenRenderer.h"
#include "game/ui/HoldHint.h"
#include "game/ui/LevelFailed.h"
#include "game/ui/LevelIndexView.h"
#include "game/ui/MoneyView.h"
#include "game/ui/RetryButton.h"
#include "game/ui/SettingsButton.h"
#include "game/ui/SpeedMeter.h"

class RenderSettings;

class Main : public Component,
             public Application::Root,
             public Velbo::HyperCasual::MultiPointerInputModule::IPointerReceiver {
 public:
  static constexpr const char* levelIndexKey = "levelIndex";

  // --- stand-in for the level-event kit: it keeps the state the driver reads ---
  using CpiTestKitStandIn = Velbo::HyperCasual::CpiTestKit;

  // What the driver asks of the overlay scene and its settings and offer screens.
  class IOverlayScene {
   public:
    struct OfferResult {
      bool accepted = false;
    };
    struct SettingsResult {
      int selectedLevelIndex = 0;
      std::string selectedManName;
      bool saveDataDirty = false;
    };
    virtual ~IOverlayScene() = default;
    virtual bool HasContents() const = 0;
    virtual void ManualFixedUpdate(float deltaTime) = 0;
    virtual void ManualUpdate(float deltaTime, Main& main) = 0;
    // Shows the screen made from the template with the given physics time scale and waits until it
    // closes; the result says what the player chose there.
    virtual Co CoShowOffer(std::shared_ptr<const Template> offer, std::string manName, float physicsTimeScale,
                           OfferResult& result) = 0;
    virtual Co CoShowSettings(std::shared_ptr<const Template> settings, float physicsTimeScale,
                              SettingsResult& result) = 0;
    virtual void DestroyContents() = 0;
  };

  // --- editor fields ---
  float deathWait = 0.5f;
  // Resource paths of the rival templates for enemy versions 11 and 12 and above ("" for none).
  std::string enemyPrefab11;
  std::string enemyPrefab12;
  Camera* mainCamera = nullptr;
  Light* mainLight = nullptr;
  Velbo::HyperCasual::FullScreenInputHandler* inputHandler = nullptr;
  Velbo::HyperCasual::SystemService* systemService = nullptr;
  // Where effects play and level events vibrate; none leaves the game silent and still.
  Velbo::ISoundManager* soundManager = nullptr;
  Velbo::HyperCasual::IVibrator* vibrator = nullptr;
  // The camera rig; without one the camera stays where the scene put it.
  Velbo::PhysicCameraController* cameraController = nullptr;
  CameraSettings cameraSettings;

  template <class V>
  void Fields(V& v) {
    v("deathWait", deathWait);
    v("enemyPrefab11", enemyPrefab11);
    v("enemyPrefab12", enemyPrefab12);
    v("mainCamera", mainCamera);
    v("mainLight", mainLight);
    v("inputHandler", inputHandler);
    v("systemService", systemService);
    v("cameraController", cameraController);
    v("cameraSettings", cameraSettings);
  }
  TW_FIELDS(Main)

  // The play screen's widgets, owned by the driver; the scene attaches the buttons to its pointer
  // module so that their taps come before the full-screen receiver.
  Velbo::HyperCasual::LevelComplete* levelComplete = nullptr;
  MoneyView* moneyView = nullptr;
  RetryButton* retryButton = nullptr;
  SettingsButton* settingsButton = nullptr;
  SpeedMeter* speedMeter = nullptr;
  LevelIndexView* levelIndexView = nullptr;
  BluredScreenRenderer* bluredScreenRenderer = nullptr;
  CpiTestKitStandIn* cpiTestKit = nullptr;
  // Loads the overlay scene on its first request; none by default, so the screens are skipped.
  std::function<IOverlayScene*()> overlaySceneLoader;

  Main();
  ~Main() override;

  // --- engine callbacks ---
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnPointerDown(const Velbo::HyperCasual::MultiPointerInputModule::PointerEvent& e) override;
  void OnPointerUp(const Velbo::HyperCasual::MultiPointerInputModule::PointerEvent& e) override;
  void OnDestroy() override;
  // Built from a scene template: the engine drives it from the next frame on.
  void OnCreated() override;

  // --- state, for the screens, tools and tests ---
  Level* CurrentLevel() const { return session ? session->GetLevel() : nullptr; }
  // The session the levels are played in (its report and counts); none before start-up.
  LevelSession* Session() const { return session.get(); }
  // The behaviour variants read at start-up.
  const VariantSettings& Variants() const { return variants; }
  // Why start-up stopped (the game cannot be played), or empty.
  const std::string& StartUpError() const { return startUpError; }
  int CurrentLevelIndex() const { return currentLevelIndex; }
  std::optional<int> LevelMoveRequest() const { return levelMoveRequest; }
  void RequestLevelMove(int delta) { levelMoveRequest = delta; }
  SaveData& GetSaveData() { return *saveData; }
  const LevelTable& GetLevelTable() const { return *levelTable; }
  const AbTests& GetAbTests() const { return *abTests; }
  Velbo::HyperCasual::PointerState& GetPointerState() { return *pointerState; }
  // True once three consecutive level loads failed: the loop has stopped and no level runs.
  bool LevelLoadFailed() const { return levelLoadFailed; }
  // The hint to hold the screen is showing.
  bool HoldHintVisible() const { return holdHint.Visible(); }
  const LevelFailed& FailedBanner() const { return levelFailed; }
  // Levels begun by the loop since start-up.
  int LevelsStarted() const { return levelsStarted; }
  // Draws the play screen's widgets into the frame's UI while a level runs and no screen covers it
  // (nothing when there is no UI); called when the frame is drawn, after the routines that may
  // have opened or closed a screen.
  void DrawPlayScreen();

 private:
  struct StandIns;

  void StartUp();
  Co CoGameLoop();
  Co CoLevel();
  bool LoadLevel();
  Level::StartOptions StartOptionsFor(const Level& level, int levelIndex);
  void ReportFailure();
  void GetMoney(double multiplier);
  bool TryUnveilAndUnlock();
  void TryShowSettingsBudge0();
  std::string SelectEnemyMan();
  void TryShowLevelIndex();
  void TryShowSettingsButton();
  Co CoLoadOverlayScene();
  Co CoOffer();
  std::string SelectManOffered();
  Co CoShowSettings();
  std::shared_ptr<const Template> LoadScreenTemplate(const std::string& path);
  // Makes the man the one in use, saves, and puts him into the running level.
  void UseMan(const std::string& name);
  void TryVibrateWeak();
  void PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay);
  void SaveUserData();
  void SetFog(bool enabled, std::optional<float> density);
  void SetScreenOpen(bool open);
  RenderSettings* SceneRenderSettings() const;
  bool PlayerCrashed() const { return CurrentLevel() && CurrentLevel()->PlayerCrashed(); }
  float PlayerSpeed() const { return CurrentLevel() ? CurrentLevel()->PlayerSpeed() : 0.0f; }
  bool LevelActive() const { return session && session->LevelActive(); }

  std::unique_ptr<StandIns> standIns;
  int currentLevelIndex = 0;
  std::optional<int> levelMoveRequest;
  std::unique_ptr<LevelTable> levelTable;
  std::unique_ptr<AbTests> abTests;
  std::unique_ptr<SaveData> saveData;
  std::unique_ptr<Velbo::HyperCasual::PointerState> pointerState;
  // Made at the end of start-up, after the pointer state it reads.
  std::unique_ptr<LevelSession> session;
  VariantSettings variants;
  std::string startUpError;
  bool firstFrame = true;
  // The first level's hint to hold the screen, until the first press on the play area.
  HoldHint holdHint;
  LevelFailed levelFailed;
  bool pressedOnce = false;
  IOverlayScene* overlayScene = nullptr;
  std::set<std::string> offeredManNames;
  std::mt19937 random;
  bool levelLoadFailed = false;
  int levelsStarted = 0;
};
