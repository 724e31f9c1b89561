/*
 * Builds a scene with camera rig and pointer input, and hands it to a LevelSession that plays
 * levels in it. The application drives the runner as a root: input is polled through a hook,
 * FixedUpdate advances the level and Update passes on input and settles the outcome. Single levels
 * come in through Load, while PlayTable starts a coroutine that moves through a table. The session
 * and the hook point into the runner and its scene, which sets the order of the teardown.
 */
#include "game/LevelRunner.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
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

// Call this before the options go to the constructor, which takes its copy and derives the
// variants from the versions there. Below 11 a template set earlier stays in place.
void LevelRunner::Options::UseEnemyVersion(int version) {
  versions.enemy = version;
  if (version >= 11) enemyPrefab = Resources::LoadTemplate(version >= 12 ? "Enemies/Enemy12" : "Enemies/Enemy11");
  enemyManName = "Default";
}

// The variants read the member, not the parameter, which has been moved from by then; this relies
// on options being declared before variants.
LevelRunner::LevelRunner(Application& app_, Options options_)
    : app(app_), options(std::move(options_)), variants(VariantSettings::FromVersions(options.versions)) {
  Screen::SetSize(options.screenWidth, options.screenHeight);
  scene = std::make_unique<Node>("Scene");
  LevelStage stage = LevelStage::Build(*scene, options.screenWidth, options.screenHeight);
  look = stage.look;
  rig = stage.rig;

  module = scene->AddComponent<MultiPointerInputModule>();
  Node* input = scene->AddChild("Input");
  input->AddComponent<Velbo::HyperCasual::PointerStateReceiver>(pointerState);
  handler = input->AddComponent<Velbo::HyperCasual::FullScreenInputHandler>();
  // The handler's receiver is its own node, where the PointerStateReceiver that was given
  // pointerState also sits.
  handler->receiver = input;
  module->AddHitTester(handler);

  handler->attachedCamera = rig->camera;
  rig->ManualStart();
  LevelSession::Stage sessionStage;
  sessionStage.levelParent = scene->AddChild("Main");
  sessionStage.look = look;
  sessionStage.sun = stage.sun;
  sessionStage.rig = rig;
  sessionStage.camera = rig->camera;
  sessionStage.cameraSettings = &cameraSettings;
  sessionStage.cameraVersion = variants.cameraVersion;
  session = std::make_unique<LevelSession>(sessionStage, pointerState);
  session->randomSeed = options.randomSeed;

  // An application that has a hook keeps it; that hook must then call Input::BeginFrame and
  // PollInput itself for the autopilot to play.
  if (!app.hooks.pollInput) {
    ownsPollHook = true;
    app.hooks.pollInput = [this] {
      Input::BeginFrame();
      PollInput();
      return true;
    };
  }
  // Registered last, so that the application meets a fully built runner.
  app.AddRoot(this);
}

// The table coroutine and the hook both hold this runner, so they go first. The session must go
// before the scene, because it points to nodes and components inside it. The flush then clears
// what was queued for destruction.
LevelRunner::~LevelRunner() {
  app.Routines().StopOwnedBy(this);
  app.RemoveRoot(this);
  if (ownsPollHook) app.hooks.pollInput = nullptr;
  if (autopilot) autopilot->Release();
  session.reset();
  scene.reset();
  Node::FlushDestroyed();
}

// The man's colour and the vibrator stay unset, so a level run here never vibrates.
Level::StartOptions LevelRunner::StartOptions() const {
  Level::StartOptions o;
  o.soundManager = options.soundManager;
  o.manName = options.manName;
  o.enemyPrefab = options.enemyPrefab;
  o.enemyManName = options.enemyManName;
  o.variants = variants;
  return o;
}

bool LevelRunner::Load(const std::string& path) {
  // Looked up first, so that a missing file yields false and a log line instead of a load attempt.
  if (Resources::Resolve(path, {".json", ""}).empty()) {
    Log::Error("LevelRunner: no level at " + path);
    return false;
  }
  return Load(*Resources::LoadTemplate(path));
}

bool LevelRunner::Load(const Template& tpl) {
  // The template is copied, so the caller's own need not outlive this call.
  return session->Start(std::make_shared<Template>(tpl), StartOptions()) != nullptr;
}

void LevelRunner::PollInput() {
  if (autopilot) autopilot->Update(GetLevel(), options.screenWidth, options.screenHeight);
}

void LevelRunner::FixedUpdate() {
  // Playing a table, the rival keeps pace as the table says, as in the game's own loop.
  session->FixedUpdate(Time::FixedDeltaTime(),
                       table ? table->EnemySpeedControlFactor() : options.enemySpeedControlFactor);
}

// The module runs first, so the pointer positions are refreshed after it has handled the frame's
// input.
void LevelRunner::Update() {
  module->Update();
  pointerState.UpdatePositions(*handler);
  session->Update(Time::DeltaTime());
}

void LevelRunner::LateUpdate() { handler->ManualLateUpdate(); }

// Needs a table. The options are made per level, because whether a rival may come depends on the
// level actually built and on its index.
bool LevelRunner::StartFromTable(int index) {
  // The rival comes as the game's driver brings him: never on a level without one, and by name only
  // from the variant's first level index on.
  auto started = session->StartFromTable(*table, index, [this](const Level& level, int i) {
    Level::StartOptions o = StartOptions();
    if (level.NoEnemy()) o.enemyPrefab = nullptr;
    if (level.NoEnemy() || i < variants.rivalFromLevelIndex) o.enemyManName.clear();
    return o;
  });
  // The session may have skipped levels: asked for 4 when 4 fails to load, it can return 5, and
  // play goes on from there. If nothing starts, the index stays.
  if (started) levelIndex = *started;
  return started.has_value();
}

void LevelRunner::PlayTable(std::unique_ptr<LevelTable> levelTable, int index) {
  // The old coroutine must stop before the table it plays from is replaced. A null table therefore
  // just ends table play, and the current level stays loaded.
  app.Routines().StopOwnedBy(this);
  table = std::move(levelTable);
  levelIndex = index;
  if (table && StartFromTable(index)) app.Routines().Start(CoPlayTable(), this);
}

Co LevelRunner::CoPlayTable() {
  for (;;) {
    co_await WaitUntil{[this] { return GetLevel() && GetLevel()->End(); }};
    co_await session->CoEndWait();
    // A death leaves the index alone, so the same level starts again. If level 0 is cleared and 1
    // does not load, StartFromTable moves the index to 2, and a death there repeats 2.
    if (GetLevel() && GetLevel()->Cleared()) ++levelIndex;
    if (!StartFromTable(levelIndex)) co_return;
  }
}

bool LevelRunner::RunUntilEnd(double maxSeconds, double afterEnd) {
  double start = Time::GameTime();
  // Negative means not ended yet, since 0 could be a real game time.
  double endedAt = -1;
  while (Time::GameTime() - start < maxSeconds) {
    app.RunFrame();
    if (endedAt < 0 && GetLevel() && GetLevel()->End()) endedAt = Time::GameTime();
    // With afterEnd at 2, a level that ends at 31 s runs on to 33 s, unless maxSeconds cuts it
    // short.
    if (endedAt >= 0 && Time::GameTime() - endedAt >= afterEnd) break;
  }
  return GetLevel() && GetLevel()->End();
}
