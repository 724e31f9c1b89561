#pragma once
// What a headless run did, for tools and tests: the level, whether it was cleared, the man's state
// and progress, simulated and wall-clock time, fixed steps, energy resets, the fastest body part
// seen, when the first clear came, whether the first level had a rival, and the first course's
// size; written as one JSON object.
#include <chrono>
#include <string>
#include <vector>

#include "engine/Serialization.h"

class ArticulationBody;
class Level;
class Man;

class RunReport {
 public:
  int level = 0;
  bool cleared = false;
  bool alive = false;
  bool crashed = false;
  float progress = 0;
  double simSeconds = 0;
  double wallSeconds = 0;
  long fixedSteps = 0;
  int energyResets = 0;
  float maxBodySpeed = 0;
  // Over a run of several levels: levels begun and levels cleared.
  int levelsStarted = 0;
  int levelsCleared = 0;
  // Simulated seconds from the run's start to its first clear (-1 without one), and the levels begun
  // up to it, the cleared one included: 1 when the first level was cleared at the first try.
  double firstClearSeconds = -1;
  int firstClearTries = 0;
  // A rival walked in the run's first level.
  bool firstLevelRival = false;
  // The course of the run's first level: its length along the road and its mesh's vertices.
  float courseLength = 0;
  int courseVertices = 0;

  template <class V>
  void Fields(V& v) {
    v("level", level);
    v("cleared", cleared);
    v("alive", alive);
    v("crashed", crashed);
    v("progress", progress);
    v("sim_seconds", simSeconds);
    v("wall_seconds", wallSeconds);
    v("fixed_steps", fixedSteps);
    v("energy_resets", energyResets);
    v("max_body_speed", maxBodySpeed);
    v("levels_started", levelsStarted);
    v("levels_cleared", levelsCleared);
    v("first_clear_seconds", firstClearSeconds);
    v("first_clear_tries", firstClearTries);
    v("first_level_rival", firstLevelRival);
    v("course_length", courseLength);
    v("course_vertices", courseVertices);
  }

  RunReport();

  // After every physics step of `level`: counts the step and its time, and watches the player's
  // man (fastest body part, energy resets) across man and level changes.
  void SampleStep(const Level* level, float deltaTime);
  // A new level has started: the next sample counts it, even when it took the place (and the
  // address) of the level before it.
  void LevelStarted() { watchedLevel = nullptr; }
  // Takes the final state of the level being played (its index in the level table) and the wall
  // time since construction.
  void Finish(const Level* level, int levelIndex);

  std::string ToJsonText() const;
  // Written atomically; false (and the reason in error) when the file cannot be written.
  bool Write(const std::string& file, std::string* error = nullptr) const;

  // The player's man of a level, or null; and his progress along the course (0 without a course).
  static Man* PlayerMan(const Level& level);
  static float PlayerProgress(const Level& level);

 private:
  std::chrono::steady_clock::time_point started;
  const Level* watchedLevel = nullptr;
  const Man* watchedMan = nullptr;
  int resetsOfEarlierMen = 0;
  int resetsOfWatchedMan = 0;
  bool watchedCleared = false;
  std::vector<ArticulationBody*> bodies;
};
