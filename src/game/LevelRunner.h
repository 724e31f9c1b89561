#pragma once
// Levels played without the game's driver, for tests, benchmarks and tools: the scene a level needs
// around it (light, fog, the camera rig, the pointer pipeline) and a level session that plays in
// it on the application's clock. The autopilot can play; a report tells what happened.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/Co.h"
#include "engine/Template.h"
#include "framework/input/FullScreenInputHandler.h"
#include "framework/input/MultiPointerInputModule.h"
#include "framework/input/PointerState.h"
#include "game/Autopilot.h"
#include "game/CameraSettings.h"
#include "game/LevelSession.h"
#include "game/RunReport.h"
#include "game/VariantSettings.h"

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
    // The game's variants, but no rival unless asked for.
    VariantSettings::Versions versions{.enemy = 0};
    // Rival template and man; none means no rival.
    std::shared_ptr<const Template> enemyPrefab;
    std::string enemyManName;
    // How strongly the rival keeps pace with the man on a level loaded by itself; a table's play
    // takes the table's.
    float enemySpeedControlFactor = 0.5f;
    // Seed of the loaded levels' random draws (where a rival drops in, LevelSession::randomSeed);
    // none leaves each level its own system seed.
    std::optional<uint32_t> randomSeed;
    Velbo::ISoundManager* soundManager = nullptr;
    int screenWidth = 540;
    int screenHeight = 960;

    // The game's rival variant `version`, with the plain man walking in the rival's skin: template
    // 12 from version 12 on, 11 at 11, none below.
    void UseEnemyVersion(int version);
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

  // Plays the table's levels from `index` on: after the session's end wait, the next level after a
  // clear, the same one again after a death; a level that fails to load is skipped, and play stops
  // when nothing is playable. The rival joins the levels the game's driver would give him.
  void PlayTable(std::unique_ptr<LevelTable> table, int index);
  // Seconds the ended level runs on before the next one loads (the session's end wait).
  double EndWait() const { return session->EndWait(); }
  // Index in the table of the level being played.
  int LevelIndex() const { return levelIndex; }

  Level* GetLevel() const { return session->GetLevel(); }
  LevelSession& Session() { return *session; }
  Node& Scene() const { return *scene; }
  Velbo::PhysicCameraController& Rig() const { return *rig; }
  CameraRoutines& Camera() { return *session->GetCameraRoutines(); }
  CameraSettings cameraSettings = DefaultCameraSettings();
  RenderSettings& Look() const { return *look; }
  Velbo::HyperCasual::PointerState& Pointer() { return pointerState; }
  RunReport& Report() { return session->Report(); }
  // Set to play with the autopilot.
  std::optional<Autopilot> autopilot;
  // The autopilot's turn in the frame's input, after Input::BeginFrame. The runner installs a
  // polling hook that does both when the application has none.
  void PollInput();

  using StepTimes = LevelSession::StepTimes;
  const StepTimes& Times() const { return session->Times(); }
  void ResetTimes() { session->ResetTimes(); }

  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

 private:
  Level::StartOptions StartOptions() const;
  bool StartFromTable(int index);
  Co CoPlayTable();

  Application& app;
  Options options;
  VariantSettings variants;
  std::unique_ptr<Node> scene;
  RenderSettings* look = nullptr;
  Velbo::PhysicCameraController* rig = nullptr;
  Velbo::HyperCasual::MultiPointerInputModule* module = nullptr;
  Velbo::HyperCasual::FullScreenInputHandler* handler = nullptr;
  Velbo::HyperCasual::PointerState pointerState;
  std::unique_ptr<LevelSession> session;
  std::unique_ptr<LevelTable> table;
  int levelIndex = 0;
  bool ownsPollHook = false;
};
