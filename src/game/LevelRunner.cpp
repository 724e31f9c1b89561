#include "game/LevelRunner.h"

#include <cfloat>
#include <chrono>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/RenderSettings.h"
#include "framework/PhysicCameraController.h"
#include "framework/input/PointerStateReceiver.h"
#include "game/Level.h"
#include "game/LevelStage.h"
#include "game/LevelTable.h"

using Velbo::HyperCasual::MultiPointerInputModule;

CameraSettings LevelRunner::DefaultCameraSettings() {
  CameraSettings s;
  s.viewRadius = 2.2f;
  s.cameraAngleX = 12;
  s.deathCameraAngleX = 18;
  s.deathViewRadiusFactor = 1.5f;
  s.positionSmoothing = 4;
  s.viewSmoothing5 = 2;
  s.moveForwardBlend5 = 0.2f;
  s.angleXOffsetCenterHeight5 = 0.9f;
  s.angleXOffsetHeightFactor10 = 0.5f;
  s.angleXMax10 = 20;
  s.proximityColliderRadius20 = 1.0f;
  s.proximityAvoidance20 = 0.5f;
  return s;
}

LevelRunner::LevelRunner(Application& app_, Options options_) : app(app_), options(std::move(options_)) {
  Screen::SetSize(options.screenWidth, options.screenHeight);
  scene = std::make_unique<Node>("Scene");
  LevelStage stage = LevelStage::Build(*scene, options.screenWidth, options.screenHeight);
  look = stage.look;
  rig = stage.rig;

  module = scene->AddComponent<MultiPointerInputModule>();
  Node* input = scene->AddChild("Input");
  input->AddComponent<Velbo::HyperCasual::PointerStateReceiver>(pointerState);
  handler = input->AddComponent<Velbo::HyperCasual::FullScreenInputHandler>();
  handler->receiver = input;
  module->AddHitTester(handler);

  handler->attachedCamera = rig->camera;
  rig->ManualStart();
  routines = std::make_unique<CameraRoutines>(cameraSettings, *rig);
  routines->SetVersion(options.cameraVersion);
  levelParent = scene->AddChild("Main");

  if (!app.hooks.pollInput) {
    ownsPollHook = true;
    app.hooks.pollInput = [this] {
      Input::BeginFrame();
      PollInput();
      return true;
    };
  }
  app.AddRoot(this);
}

LevelRunner::~LevelRunner() {
  app.RemoveRoot(this);
  if (ownsPollHook) app.hooks.pollInput = nullptr;
  if (autopilot) autopilot->Release();
  scene.reset();
  Node::FlushDestroyed();
}

bool LevelRunner::Load(const std::string& path) {
  if (Resources::Resolve(path, {".json", ""}).empty()) {
    Log::Error("LevelRunner: no level at " + path);
    return false;
  }
  return Load(*Resources::LoadTemplate(path));
}

bool LevelRunner::Load(const Template& tpl) {
  if (level) {
    level->GetNode()->SetActive(false);
    Node::Destroy(level->GetNode());
    level = nullptr;
  }
  endTimer = 0;
  level = LevelTable::InstantiateLevel(std::make_shared<Template>(tpl), levelParent);
  if (!level) return false;
  if (options.randomSeed) level->SeedRandom(*options.randomSeed);
  level->ManualStart(options.soundManager, options.manName, std::nullopt, options.deathConditionVersion,
                     options.levelCompleteVersion, options.enemyPrefab, options.enemyManName, options.enemyVersion,
                     options.soundVersion, nullptr, options.vibrationVersion);
  look->fogDensity = level->FogDensity();
  look->fog = level->FogDensity() > 0;
  routines->SetLevel(level);
  routines->UpdateCamera(FLT_MAX);
  rig->Converge();
  pointerState.ResetDownPointers();
  return true;
}

void LevelRunner::PollInput() {
  if (autopilot) autopilot->Update(level, options.screenWidth, options.screenHeight);
}

void LevelRunner::FixedUpdate() {
  if (!level || !level->GetNode()->ActiveInHierarchy()) return;
  using Clock = std::chrono::steady_clock;
  float dt = Time::FixedDeltaTime();
  auto t0 = Clock::now();
  level->ManualFixedUpdate(dt, pointerState, options.enemySpeedControlFactor);
  routines->UpdateCamera(dt);
  rig->ManualFixedUpdate(dt);
  auto t1 = Clock::now();
  PhysicsScene::Default().Step(dt);
  auto t2 = Clock::now();
  report.SampleStep(level, dt);
  ++times.steps;
  times.gameSeconds += std::chrono::duration<double>(t1 - t0).count();
  times.physicsSeconds += std::chrono::duration<double>(t2 - t1).count();
}

double LevelRunner::EndWait() const {
  if (!level || !level->End()) return 0;
  return level->Cleared() ? 3.0 : (level->PlayerCrashed() ? 0.5 : 0.0);
}

void LevelRunner::Update() {
  module->Update();
  pointerState.UpdatePositions(*handler);
  if (!level || !level->GetNode()->ActiveInHierarchy()) return;
  level->ManualUpdate(Time::DeltaTime(), rig->camera ? rig->camera->GetNode() : nullptr);
  rig->ManualUpdate();
  if (!table || !level->End()) return;
  endTimer += Time::DeltaTime();
  if (endTimer < EndWait()) return;
  if (level->Cleared()) ++levelIndex;
  auto prefab = table->LoadPrefab(levelIndex);
  if (!prefab || !Load(*prefab)) table.reset();
}

void LevelRunner::PlayTable(std::unique_ptr<LevelTable> levelTable, int index) {
  table = std::move(levelTable);
  levelIndex = index;
  auto prefab = table ? table->LoadPrefab(levelIndex) : nullptr;
  if (!prefab || !Load(*prefab)) table.reset();
}

void LevelRunner::LateUpdate() { handler->ManualLateUpdate(); }

bool LevelRunner::RunUntilEnd(double maxSeconds, double afterEnd) {
  double start = Time::GameTime();
  double endedAt = -1;
  while (Time::GameTime() - start < maxSeconds) {
    app.RunFrame();
    if (endedAt < 0 && level && level->End()) endedAt = Time::GameTime();
    if (endedAt >= 0 && Time::GameTime() - endedAt >= afterEnd) break;
  }
  return level && level->End();
}
