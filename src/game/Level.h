#pragma once
// The root component of one loaded level template: it runs the course, the men and the goal, finds
// where the player is on the road, decides deaths by falling, plays positional sounds and tells the
// driver when the level is over and whether it was cleared.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Serialization.h"
#include "engine/Template.h"
#include "engine/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "game/StallWatch.h"
#include "game/VariantSettings.h"
#include "game/hazards/LevelHazards.h"
#include "game/men/IManLevel.h"
#include "game/terrain/RouteTerrain.h"

namespace Velbo {
class ISoundManager;
}
namespace Velbo::HyperCasual {
class IVibrator;
class PointerState;
}  // namespace Velbo::HyperCasual

class Enemy;
class Goal;
class IPlayer;
class Player;

class Level : public Component, public IManLevel {
 public:
  // The fog and sky of a level that sets no colour of its own: a pale blue.
  static constexpr Color kDefaultFogColor{0.72f, 0.8f, 0.9f, 1};

  float startZOffset = 8;
  float startYOffset = 2;
  float fogDensity = 0;
  // The level's look: the fog's colour (the sky takes it too, so that the far course fades into
  // it), and the sun's colour and direction as Euler angles in degrees; a zero direction keeps the
  // scene's own sun.
  Color fogColor = kDefaultFogColor;
  Color lightColor = Color::white();
  Vector3 lightRotation = Vector3::zero();
  float cameraAngleXOffset = 0;
  bool noEnemy = false;
  RouteTerrain* terrain = nullptr;

  template <class V>
  void Fields(V& v) {
    v("startZOffset", startZOffset);
    v("startYOffset", startYOffset);
    v("fogDensity", fogDensity);
    v("fogColor", fogColor);
    v("lightColor", lightColor);
    v("lightRotation", lightRotation);
    v("cameraAngleXOffset", cameraAngleXOffset);
    v("noEnemy", noEnemy);
    v("terrain", terrain);
  }
  TW_FIELDS(Level)

  // What a level is started with: the player's man, the rival, the sound and vibration outlets and
  // the behaviour variants.
  struct StartOptions {
    Velbo::ISoundManager* soundManager = nullptr;
    std::string manName;
    std::optional<Vector3> manColor;
    // Rival template and man; without both no rival is created.
    std::shared_ptr<const Template> enemyPrefab;
    std::string enemyManName;
    Velbo::HyperCasual::IVibrator* vibrator = nullptr;
    VariantSettings variants;
  };

  Level();
  ~Level() override;

  void ManualStart(StartOptions options);
  void ChangeMan(const std::string& manName, std::optional<Vector3> manColor);
  void ManualFixedUpdate(float deltaTime, const Velbo::HyperCasual::PointerState& pointer,
                         float enemySpeedControlFactor);
  void ManualUpdate(float deltaTime, const Node* cameraTransform);

  // Restarts the rival's placement draws from a fixed seed, so that runs with a rival repeat
  // (benchmarks, tests); a level seeds itself from the system otherwise.
  void SeedRandom(uint32_t seed) { random.seed(seed); }

  // The level is won: ends it as cleared.
  void ForceClear();
  // Ends the level as lost (as crashed or not): the stall watch's way out, and tests and tools.
  void ForceFail(bool crashed);
  // Ends the level as lost when the player has pressed on for a long while without progress.
  StallWatch stallWatch;

  // Height of the nearest ground straight below p (ground of the goal left out when excludeGoal);
  // false and the lowest finite float when there is none.
  static bool TryGetGroundY(Vector3 p, float& yOut, bool excludeGoal);

  // Positional deaths of the level's fall rule; returns the height the man's own death check
  // uses (the lowest finite float switches it off).
  float CheckPositionalDeath(IPlayer& person);
  // The person dies by a fall when he is below the road centre by more than -deathRelativeHeight,
  // moving down, and a sphere cast along his motion finds no ground.
  void CheckPositionalDeath(IPlayer& person, float deathRelativeHeight, float sphereCastRadius);

  // --- IManLevel ---
  void PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch, Vector3 position,
              bool listenerIsCamera, Vibration vibration) override;
  bool IsMine(const Man* man) const override;
  int SoundVersion() const override { return variants.soundVersion; }
  Quaternion RoadPose() const override { return roadPose; }

  bool End() const { return end; }
  bool Cleared() const { return cleared; }
  Player* GetPlayer() const { return player; }
  Enemy* GetEnemy() const { return enemy; }
  Goal* GetGoal() const { return goal; }
  float Progress() const { return progress; }
  // Course parameter of the road point nearest the player, where RoadCenter and RoadPose were taken.
  float RoadParameter() const { return roadParameter; }
  Vector3 RoadCenter() const { return roadCenter; }
  float RoadWidth() const { return roadWidth; }
  float FogDensity() const { return fogDensity; }
  Color FogColor() const { return fogColor; }
  Color LightColor() const { return lightColor; }
  Vector3 LightRotation() const { return lightRotation; }
  float CameraAngleXOffset() const { return cameraAngleXOffset; }
  bool NoEnemy() const { return noEnemy; }
  const std::string& ManName() const { return manName; }
  const std::string& EnemyManName() const { return enemyManName; }
  const std::shared_ptr<const Template>& EnemyPrefab() const { return enemyPrefab; }
  const VariantSettings& Variants() const { return variants; }
  // Rivals created so far, replacements included.
  int EnemiesSpawned() const { return enemiesSpawned; }

  // The player's man died by a crash (or the level was failed as crashed).
  bool PlayerCrashed() const;
  // Length of the player's centre velocity.
  float PlayerSpeed() const;

  const LevelHazards& Hazards() const { return hazards; }

 private:
  void AdjustPlayerPosition(Vector3 forward);
  void UpdateRoadPose(Vector3 playerPos);
  void TrySpornEnemy(float deltaTime);
  void TrySpornEnemy11(float deltaTime);
  // A started rival from the template, or null (logged) when none can be made.
  Enemy* MakeEnemy();
  void AdjustEnemyPosition(Vector3 forward, Enemy& newEnemy, Vector3 offset);
  static Quaternion FlatLook(Vector3 forward);
  float Random01();

  bool end = false;
  bool cleared = false;
  bool forcedCrash = false;
  Player* player = nullptr;
  Goal* goal = nullptr;
  Enemy* enemy = nullptr;
  float progress = 0;
  float roadParameter = 0;
  Quaternion roadPose;
  Vector3 roadCenter;
  float roadWidth = 0;
  std::string manName;
  std::string enemyManName;
  std::shared_ptr<const Template> enemyPrefab;
  VariantSettings variants;
  float enemyDeathTimer = 0;
  int enemiesSpawned = 0;
  Velbo::ISoundManager* soundManager = nullptr;
  Velbo::HyperCasual::IVibrator* vibrator = nullptr;
  Vector3 lastCameraPosition;
  std::mt19937 random;
  // Reused by the ground probes and fall checks.
  std::vector<RaycastHit> hits;
  LevelHazards hazards;
};
