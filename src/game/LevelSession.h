#pragma once
// One level at a time, as the game plays it: builds a level template under its parent and starts
// it, steps it in the game's fixed-step order (level, speed meter, camera, rig, physics), updates
// it every frame, and says how long an ended level runs on before the next one. The game's driver
// plays its levels through it, and so do the level runner, the tests, the tools and the benchmarks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Co.h"
#include "engine/Template.h"
#include "game/CameraRoutines.h"
#include "game/CameraSettings.h"
#include "game/Level.h"
#include "game/RunReport.h"

namespace Velbo {
class PhysicCameraController;
}
namespace Velbo::HyperCasual {
class PointerState;
}
class Camera;
class LevelTable;
class Light;
class Node;
class RenderSettings;

class LevelSession {
 public:
  // Consecutive levels of a table tried before a load gives up.
  static constexpr int kLoadAttempts = 3;
  // Seconds a cleared level runs on (behind the banner) before the next one loads.
  static constexpr double kClearWait = 3;

  // What surrounds the levels. Only the parent is needed: without a rig the camera is not moved,
  // without a look the fog is not set, without a sun the light stays as it is.
  struct Stage {
    Node* levelParent = nullptr;
    RenderSettings* look = nullptr;
    Light* sun = nullptr;
    Velbo::PhysicCameraController* rig = nullptr;
    // The camera the level's sounds are heard from.
    Camera* camera = nullptr;
    // Kept by reference: the camera routines read it every step.
    const CameraSettings* cameraSettings = nullptr;
    int cameraVersion = 20;
  };

  LevelSession(const Stage& stage, Velbo::HyperCasual::PointerState& pointer);
  ~LevelSession();
  LevelSession(const LevelSession&) = delete;
  LevelSession& operator=(const LevelSession&) = delete;

  // Destroys the current level, builds `prefab` under the parent and starts it. A level that cannot
  // be built, whose start raises, or whose player gets no man is logged, destroyed and gives null.
  Level* Start(const std::shared_ptr<const Template>& prefab, const Level::StartOptions& options);
  // The same for a level that is already in the scene.
  bool StartPlaced(Level& placed, const Level::StartOptions& options);

  // The start options for a level built from the table's index (before it is started).
  using OptionsFor = std::function<Level::StartOptions(const Level& level, int index)>;
  // Starts the table's level at `index`; one that fails is logged as "LevelLoadFailure: " + its
  // index, handed to `failed`, and the next index is tried, kLoadAttempts levels in all. Gives the
  // index of the level started, or none (no level is left then).
  std::optional<int> StartFromTable(const LevelTable& table, int index, const OptionsFor& optionsFor,
                                    const std::function<void(int index)>& failed = {});

  // Destroys the current level (deactivated first, so that no search finds it while its
  // destruction waits) after the camera has forgotten it.
  void Unload();

  // One physics step: the level, the speed meter, the camera routine, the rig, then the physics.
  // Nothing runs without an active level.
  void FixedUpdate(float deltaTime, float enemySpeedControlFactor);
  // One frame: the level, then the rig.
  void Update(float deltaTime);

  // Seconds the ended level runs on before the next load: the clear's banner, the crash's
  // `deathWait`, none after any other death; 0 while the level has not ended.
  double EndWait() const;
  // Waits that long, from the frame it is called in.
  Co CoEndWait();
  float deathWait = 0.5f;

  // Fed the player's speed every step (the play screen's speed meter); optional.
  std::function<void(float deltaTime, float playerSpeed)> speedMeter;
  // Seed of the started levels' random draws (where a rival drops in): the first level gets it as
  // it is, each later one (a retry too) a seed drawn from it and the levels started before, so a
  // retry differs from the try before it and a whole run is the same every time. None leaves each
  // level its own system seed.
  std::optional<uint32_t> randomSeed;

  Level* GetLevel() const { return level; }
  bool LevelActive() const;
  CameraRoutines* GetCameraRoutines() const { return routines.get(); }
  RunReport& Report() { return report; }

  // What the session has seen since it was made.
  struct Counts {
    int levelsStarted = 0;
    int levelsCleared = 0;
    // Levels that ended without a clear (deaths).
    int levelsFailed = 0;
    int loadFailures = 0;
  };
  const Counts& GetCounts() const { return counts; }

  // Wall time of the fixed steps since the last reset, split into the game's part (level, men,
  // camera) and the physics step.
  struct StepTimes {
    long steps = 0;
    double gameSeconds = 0;
    double physicsSeconds = 0;
  };
  const StepTimes& Times() const { return times; }
  void ResetTimes() { times = {}; }

 private:
  bool StartLevel(Level& started, const Level::StartOptions& options);
  // Counts the end of the current level once.
  void NoteEnd();
  // The level's fog, sky and sun on the stage.
  void ApplyLook(const Level& started);

  Stage stage;
  // The sun as the scene set it, for levels that keep it.
  Quaternion sceneSunRotation;
  Velbo::HyperCasual::PointerState& pointer;
  std::unique_ptr<CameraRoutines> routines;
  Level* level = nullptr;
  bool endCounted = false;
  Counts counts;
  RunReport report;
  StepTimes times;
};
