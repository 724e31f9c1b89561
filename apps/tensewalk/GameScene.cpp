#include "GameScene.h"

#include "engine/input/Screen.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "framework/PhysicCameraController.h"
#include "framework/SystemService.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "game/CameraRoutines.h"
#include "game/LevelRunner.h"
#include "game/Main.h"

using Velbo::HyperCasual::FullScreenInputHandler;
using Velbo::HyperCasual::MultiPointerInputModule;
using Velbo::HyperCasual::SystemService;

GameScene::GameScene(Application& app_, int screenWidth, int screenHeight) : app(app_) {
  Screen::SetSize(screenWidth, screenHeight);
  root = std::make_unique<Node>("Game");
  auto* look = root->AddComponent<RenderSettings>();
  look->fogColor = Color(0.72f, 0.8f, 0.9f, 1);
  look->ambientLight = Color(0.38f, 0.4f, 0.45f, 1);
  Node* sun = root->AddChild("Sun");
  sun->localRotation = Quaternion::Euler(50, -30, 0);
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.1f;

  rig = CameraRoutines::CreateRig(*root, screenWidth, screenHeight);
  // The sky is the fog's colour, so that the far end of the course fades into it.
  rig->camera->backgroundColor = look->fogColor;

  service = root->AddChild("SystemService")->AddComponent<SystemService>();
  Node* mainNode = root->AddChild("Main");
  main = mainNode->AddComponent<Main>();
  module = root->AddComponent<MultiPointerInputModule>();
  auto* handler = mainNode->AddComponent<FullScreenInputHandler>();
  // Full-screen hits name Main's node, whose pointer handlers feed the driver's pointer state.
  handler->receiver = mainNode;
  handler->attachedCamera = rig->camera;
  module->AddHitTester(handler);

  main->systemService = service;
  main->mainCamera = rig->camera;
  main->mainLight = light;
  main->inputHandler = handler;
  main->cameraController = rig;
  main->cameraSettings = LevelRunner::DefaultCameraSettings();
  // The service first: the driver starts it with the game's A/B tests.
  app.AddRoot(service);
  app.AddRoot(main);
}

GameScene::~GameScene() {
  app.RemoveRoot(main);
  app.RemoveRoot(service);
}

void GameScene::PollInput() { module->Update(); }
