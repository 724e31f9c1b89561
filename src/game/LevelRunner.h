#pragma once
// One level played without the game's driver: the scene it needs around it (light, fog, the camera
// rig with its routines, the pointer pipeline) stepped in the driver's order on the application's
// clock. Tests, benchmarks and tools use it; the autopilot can play it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/Template.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"
#include "game/Autopilot.h"
#include "game/CameraRoutines.h"
#include "game/CameraSettings.h"
#include "game/RunReport.h"

namespace Velbo {
class ISoundManager;
class PhysicCameraController;
}  // namespace Velbo
class Level;
class LevelTable;
class Node;
class RenderSettings;

class LevelRunner : public Application::Root {
 public:
  struct Options {
    std::string manName = "Default";
    int deathConditionVersion = 8;
    int levelCompleteVersion = 8;
    int enemyVersion = 0;
    int soundVersion = 21;
    int vibrationVersion = 0;
    int cameraVersion = 20;
    // Rival template and man; none means no rival.
    std::shared_ptr<const Template> enemyPrefab;
    std::string enemyManName;
    float enemySpeedControlFactor = 0.5f;
    // Seed of every loaded level's random draws (where a rival drops in); none leaves each level
    // its own system seed.
    std::optional<uint32_t> randomSeed;
    Velbo::ISoundManager* soundManager = nullptr;
    int screenWidth = 540;
    int screenHeight = 960;
  };

  // Camera tuning of the campaign: a view from behind and above that keeps the man low in the frame.
  static CameraSettings DefaultCameraSettings();

  LevelRunner(Application& app, Options options);
  ~LevelRunner() override;

  // Replaces the current level by the template at a resource path ("Levels/Campaign/Level01") or
  // by a template; false (and logged) when it cannot be loaded.
  bool Load(const std::string& path);
  bool Load(const Template& tpl);

  // Runs frames until the level ends and `afterEnd` more simulated seconds have passed, or until
  // `maxSeconds` of simulated time; true when the level ended.
  bool RunUntilEnd(double maxSeconds, double afterEnd = 0);

  // Plays the table's levels from `index` on, as the driver does: the next level 3 seconds after a
  // clear, the same one again after a death (half a second after a crash).
  void PlayTable(std::unique_ptr<LevelTable> table, int index);
  // Seconds the driver lets the ended level run on before it loads the next one: the clear's
  // banner, the crash's wait, or none after any other death (0 while the level has not ended).
  double EndWait() const;
  // Index in the table of the level being played.
  int LevelIndex() const { return levelIndex; }

  Level* GetLevel() const { return level; }
  Node& Scene() const { return *scene; }
  Velbo::PhysicCameraController& Rig() const { return *rig; }
  CameraRoutines& Camera() { return *routines; }
  CameraSettings cameraSettings = DefaultCameraSettings();
  RenderSettings& Look() const { return *look; }
  Velbo::HyperCasual::PointerState& Pointer() { return pointerState; }
  RunReport& Report() { return report; }
  // Set to play with the autopilot.
  std::optional<Autopilot> autopilot;
  // The autopilot's turn in the frame's input, after Input::BeginFrame. The runner installs a
  // polling hook that does both when the application has none.
  void PollInput();

  // Wall time of the fixed steps since the last reset, split into the game's part (level, men,
  // camera) and the physics step; benchmarks and tools read it.
  struct StepTimes {
    long steps = 0;
    double gameSeconds = 0;
    double physicsSeconds = 0;
  };
  const StepTimes& Times() const { return times; }
  void ResetTimes() { times = {}; }

  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

 private:

  Application& app;
  Options options;
  std::unique_ptr<Node> scene;
  Node* levelParent = nullptr;
  Level* level = nullptr;
  RenderSettings* look = nullptr;
  Velbo::PhysicCameraController* rig = nullptr;
  std::unique_ptr<CameraRoutines> routines;
  Velbo::HyperCasual::MultiPointerInputModule* module = nullptr;
  Velbo::HyperCasual::FullScreenInputHandler* handler = nullptr;
  Velbo::HyperCasual::PointerState pointerState;
  RunReport report;
  StepTimes times;
  std::unique_ptr<LevelTable> table;
  int levelIndex = 0;
  double endTimer = 0;
  bool ownsPollHook = false;
};
