/*
 * Owns the level being played and the change from one level to the next. Start, StartPlaced and
 * StartFromTable all lead to StartLevel, which starts the level, applies its look and settles the
 * camera, and unloads it again on failure. While the level's node is active, FixedUpdate moves the
 * men and camera and then steps the physics, and Update lets the level judge its end and counts
 * the result once. EndWait and CoEndWait tell a caller how long to leave an ended level running.
 */
#include "game/LevelSession.h"

#include <cfloat>
#include <chrono>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "framework/PhysicCameraController.h"
#include "framework/input/PointerState.h"
#include "game/LevelTable.h"
#include "game/Player.h"

LevelSession::LevelSession(const Stage& stage_, Velbo::HyperCasual::PointerState& pointer_)
    : stage(stage_), pointer(pointer_) {
  if (!stage.levelParent) throw std::invalid_argument("LevelSession: no parent for the levels.");
  // A level without a sun direction of its own keeps the one the scene (and its light variant) set.
  if (stage.sun) sceneSunRotation = stage.sun->GetNode()->localRotation;
  // The camera routines need both the rig and the settings; without them routines stays null,
  // which is why its uses are guarded.
  if (stage.rig && stage.cameraSettings) {
    routines = std::make_unique<CameraRoutines>(*stage.cameraSettings, *stage.rig);
    routines->SetVersion(stage.cameraVersion);
  }
}

LevelSession::~LevelSession() = default;

bool LevelSession::LevelActive() const { return level && level->GetNode()->ActiveInHierarchy(); }

void LevelSession::Unload() {
  // The camera lets go of the level before its node is destroyed.
  if (routines) routines->SetLevel(nullptr);
  if (!level) return;
  // Switched off at once, because destroyed nodes can linger until they are flushed while the next
  // level is already being built under the same parent.
  level->GetNode()->SetActive(false);
  Node::Destroy(level->GetNode());
  level = nullptr;
}

Level* LevelSession::Start(const std::shared_ptr<const Template>& prefab, const Level::StartOptions& options) {
  // The old level goes before the new one is built, so a failed load leaves no level at all.
  Unload();
  Level* built = LevelTable::InstantiateLevel(prefab, stage.levelParent);
  if (!built) return nullptr;
  return StartLevel(*built, options) ? built : nullptr;
}

bool LevelSession::StartPlaced(Level& placed, const Level::StartOptions& options) {
  // A placed level that is already the current one is started again where it stands; unloading
  // would destroy it.
  if (level != &placed) Unload();
  return StartLevel(placed, options);
}

bool LevelSession::StartLevel(Level& started, const Level::StartOptions& options) {
  // Set before the start, so that Unload can remove this level if the start fails.
  level = &started;
  endCounted = false;
  // Gives each level of a run its own repeatable seed: the first gets randomSeed itself, the
  // second one step more, wrapping in 32 bits. Failed starts are not counted, so the next try uses
  // the same seed.
  if (randomSeed) level->SeedRandom(*randomSeed + (uint32_t)counts.levelsStarted * 0x9e3779b9u);
  bool ok = true;
  try {
    level->ManualStart(options);
  } catch (const std::exception& e) {
    Log::Exception(e);
    ok = false;
  }
  if (ok && level->GetPlayer() && !level->GetPlayer()->GetMan()) {
    // A player without a man can only lose, at once and for ever: the level is not playable.
    Log::Error("LevelSession: the player's man " + options.manName + " cannot be made.");
    ok = false;
  }
  if (!ok) {
    Unload();
    return false;
  }
  ++counts.levelsStarted;
  report.LevelStarted();
  ApplyLook(*level);
  if (routines) {
    routines->SetLevel(level);
    // The huge time step and the Converge below bring the camera straight to the new level's view,
    // with no glide from the old one. The rig converges second, after the routines have run for
    // this level.
    routines->UpdateCamera(FLT_MAX);
  }
  if (stage.rig) stage.rig->Converge();
  // Presses held over from the previous level are reset, so they do not carry into this one.
  pointer.ResetDownPointers();
  return true;
}

void LevelSession::ApplyLook(const Level& started) {
  if (stage.look) {
    stage.look->fogDensity = started.FogDensity();
    // Zero density turns the fog off, but the fog colour still fills the camera's background.
    stage.look->fog = started.FogDensity() > 0;
    stage.look->fogColor = started.FogColor();
  }
  if (stage.camera) stage.camera->backgroundColor = started.FogColor();
  if (stage.sun) {
    Vector3 r = started.LightRotation();
    stage.sun->GetNode()->localRotation = r == Vector3::zero() ? sceneSunRotation : Quaternion::Euler(r.x, r.y, r.z);
    stage.sun->color = started.LightColor();
  }
}

// Tries index, then the ones after it, up to kLoadAttempts in all, and returns the index that
// started. The failed callback hears of each one skipped.
std::optional<int> LevelSession::StartFromTable(const LevelTable& table, int index, const OptionsFor& optionsFor,
                                                const std::function<void(int)>& failed) {
  for (int attempt = 0; attempt < kLoadAttempts; ++attempt, ++index) {
    Unload();
    Level* built = LevelTable::InstantiateLevel(table.LoadPrefab(index), stage.levelParent);
    // The options are asked for after the build, because they may depend on the level. If
    // StartLevel fails, it has already unloaded it.
    if (built && StartLevel(*built, optionsFor(*built, index))) return index;
    ++counts.loadFailures;
    Log::Error("LevelLoadFailure: " + std::to_string(index));
    if (failed) failed(index);
  }
  return std::nullopt;
}

void LevelSession::FixedUpdate(float dt, float enemySpeedControlFactor) {
  if (!LevelActive()) return;
  using Clock = std::chrono::steady_clock;
  auto t0 = Clock::now();
  level->ManualFixedUpdate(dt, pointer, enemySpeedControlFactor);
  if (speedMeter) speedMeter(dt, level->PlayerSpeed());
  // The camera moves before the physics step, so it follows the bodies as the previous step left
  // them.
  if (routines) routines->UpdateCamera(dt);
  if (stage.rig) stage.rig->ManualFixedUpdate(dt);
  auto t1 = Clock::now();
  PhysicsScene::Default().Step(dt);
  auto t2 = Clock::now();
  // Sampled after the step, so the report sees its outcome; the sampling time counts in neither
  // total.
  report.SampleStep(level, dt);
  ++times.steps;
  times.gameSeconds += std::chrono::duration<double>(t1 - t0).count();
  times.physicsSeconds += std::chrono::duration<double>(t2 - t1).count();
}

void LevelSession::Update(float dt) {
  if (!LevelActive()) return;
  level->ManualUpdate(dt, stage.camera ? stage.camera->GetNode() : nullptr);
  if (stage.rig) stage.rig->ManualUpdate();
  // Comes after the level's own update, so an end reached in this frame is counted in this frame.
  NoteEnd();
}

void LevelSession::NoteEnd() {
  // An ended level runs on for a while; the flag, cleared in StartLevel, keeps it from being
  // counted again every frame.
  if (endCounted || !level->End()) return;
  endCounted = true;
  ++(level->Cleared() ? counts.levelsCleared : counts.levelsFailed);
}

double LevelSession::EndWait() const {
  if (!level || !level->End()) return 0;
  // A clear is looked at before a crash, so a man who crashes after the goal still gets the
  // clear's wait.
  return level->Cleared() ? kClearWait : (level->PlayerCrashed() ? deathWait : 0.0);
}

// The length is read once as the wait begins; a later change to deathWait does not alter it.
Co LevelSession::CoEndWait() {
  // A death other than a crash reloads at once; the others wait, a zero wait for one frame.
  if (level && level->End() && (level->Cleared() || level->PlayerCrashed())) co_await WaitForSeconds(EndWait());
}
