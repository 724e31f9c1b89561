#include "game/GameScene.h"

#include "engine/Time.h"

#include "engine/input/Screen.h"
#include "framework/PhysicCameraController.h"
#include "framework/SoundManager.h"
#include "framework/SystemService.h"
#include "framework/Vibrator.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "game/LevelRunner.h"
#include "game/LevelStage.h"
#include "game/Main.h"
#include "game/overlay/OverlayScene.h"
#include "engine/render/Renderer.h"

using Velbo::HyperCasual::FullScreenInputHandler;
using Velbo::HyperCasual::MultiPointerInputModule;
using Velbo::HyperCasual::SystemService;

GameScene::GameScene(Application& app_, int screenWidth, int screenHeight)
    : app(app_), width(screenWidth), height(screenHeight) {
  Screen::SetSize(screenWidth, screenHeight);
  root = std::make_unique<Node>("Game");
  LevelStage stage = LevelStage::Build(*root, screenWidth, screenHeight);
  rig = stage.rig;

  service = root->AddChild("SystemService")->AddComponent<SystemService>();
  Node* mainNode = root->AddChild("Main");
  main = mainNode->AddComponent<Main>();
  module = root->AddComponent<MultiPointerInputModule>();
  auto* handler = mainNode->AddComponent<FullScreenInputHandler>();
  // Full-screen hits name Main's node, whose pointer handlers feed the driver's pointer state.
  handler->receiver = mainNode;
  handler->attachedCamera = rig->camera;
  module->AddHitTester(handler);

  main->settingsButton->AttachTo(*module);
  main->retryButton->AttachTo(*module);
  main->systemService = service;
  // Sound and vibration follow the player's saved switches.
  sound = service->GetNode()->AddChild("SoundManager")->AddComponent<Velbo::SoundManager>();
  sound->soundEnabled = [service = service] { return service->Record().soundEnabled; };
  Velbo::HyperCasual::Vibrator::Instance().readSwitch = [service = service] { return service->VibrationEnabled(); };
  main->soundManager = sound;
  service->SetSoundManager(sound);
  auto& vibrator = Velbo::HyperCasual::Vibrator::Instance();
  vibrator.writeSwitch = [service = service](bool enabled) { service->SetEnableVibration(enabled); };
  // The driver's own buzzes (a clear, a button) go through the service, the level's straight to
  // the device; both follow the saved switch.
  service->SetDeviceVibrator(&vibrator);
  main->vibrator = &vibrator;
  main->mainCamera = rig->camera;
  main->mainLight = stage.sun;
  main->inputHandler = handler;
  main->cameraController = rig;
  main->cameraSettings = LevelRunner::DefaultCameraSettings();
  // The screens' backdrop: blurred and dimmed enough that the level behind them, the player's man
  // and the rival included, reads as a backdrop and not as more men beside the screen's own.
  main->bluredScreenRenderer->blurWidthNormalizedVmin = 0.15f;
  main->bluredScreenRenderer->brightness = 0.15f;
  main->enemyPrefab11 = "Enemies/Enemy11";
  main->enemyPrefab12 = "Enemies/Enemy12";
  main->overlaySceneLoader = [this]() -> Main::IOverlayScene* {
    if (!overlay) {
      overlay = OverlayScene::Load("OverlayScene", overlayRoot);
      if (overlay) overlay->Connect(main, module);
    }
    return overlay;
  };
  // The sound manager opens its device before anything plays; then the service, which the driver
  // starts with the game's A/B tests.
  app.AddRoot(sound);
  app.AddRoot(service);
  app.AddRoot(main);
}

GameScene::~GameScene() {
  // The vibrator outlives the scene: it must not call into the service after it has gone.
  Velbo::HyperCasual::Vibrator::Instance().readSwitch = nullptr;
  Velbo::HyperCasual::Vibrator::Instance().writeSwitch = nullptr;
  main->settingsButton->DetachFrom(*module);
  main->retryButton->DetachFrom(*module);
  if (overlay) overlay->DestroyContents();
  if (autopilot) autopilot->Release();
  app.RemoveRoot(main);
  app.RemoveRoot(service);
  app.RemoveRoot(sound);
}

void GameScene::Render(Renderer& renderer, int w, int h) {
  main->bluredScreenRenderer->RenderPending(renderer, root.get());
  // The widgets of what this frame shows: those of a screen that opened in this frame's routines,
  // never the play screen's drawn before it opened (and the other way round at its close).
  if (overlay && overlay->HasContents()) {
    overlay->DrawContents();
  } else {
    main->DrawPlayScreen();
  }
  if (overlay && overlay->HasContents() && overlay->camera)
    renderer.Render(overlay->SceneRoot(), overlay->camera, w, h);
  else
    renderer.Render(root.get(), main->mainCamera, w, h);
}

void GameScene::PollInput() {
  // The autopilot plays levels; a screen shown over the level it taps away.
  bool screenShown = overlay && overlay->HasContents();
  if (autopilot && screenShown)
    autopilot->TapThroughScreen(width, height, Time::UnscaledDeltaTime());
  else if (autopilot)
    autopilot->Update(main->CurrentLevel(), width, height);
  module->Update();
}

std::string GameScene::StopReason() const {
  if (!main->StartUpError().empty()) return main->StartUpError();
  if (main->LevelLoadFailed())
    return "LevelTable (" + main->GetAbTests().LevelTableName() + ") has no more levels that can be played.";
  return "";
}
