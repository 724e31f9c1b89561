#pragma once
// The root component of one loaded level template: it runs the course, the men and the hazards,
// and tells the driver when the level is over and whether it was cleared.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/Template.h"
#include "engine/Vector3.h"

namespace Velbo {
class SoundManager;
}
namespace Velbo::HyperCasual {
class IVibrator;
class PointerState;
}  // namespace Velbo::HyperCasual

class Level : public Component {
 public:
  float startZOffset = 8;
  float startYOffset = 2;
  float fogDensity = 0;
  float cameraAngleXOffset = 0;
  bool noEnemy = false;

  template <class V>
  void Fields(V& v) {
    v("startZOffset", startZOffset);
    v("startYOffset", startYOffset);
    v("fogDensity", fogDensity);
    v("cameraAngleXOffset", cameraAngleXOffset);
    v("noEnemy", noEnemy);
  }
  TW_FIELDS(Level)

  void ManualStart(Velbo::SoundManager* soundManager, const std::string& manName, std::optional<Vector3> manColor,
                   int deathConditionVersion, int levelCompleteVersion, std::shared_ptr<const Template> enemyPrefab,
                   const std::string& enemyManName, int enemyVersion, int soundVersion,
                   Velbo::HyperCasual::IVibrator* vibrator, int vibrationVersion);
  void ChangeMan(const std::string& manName, std::optional<Vector3> manColor);
  void ManualFixedUpdate(float deltaTime, const Velbo::HyperCasual::PointerState& pointer,
                         float enemySpeedControlFactor);
  void ManualUpdate(float deltaTime, const Node* cameraTransform);

  // The level is won: ends it as cleared.
  void ForceClear();

  bool End() const { return end; }
  bool Cleared() const { return cleared; }
  float FogDensity() const { return fogDensity; }
  float CameraAngleXOffset() const { return cameraAngleXOffset; }
  bool NoEnemy() const { return noEnemy; }
  int SoundVersion() const { return soundVersion; }
  const std::string& ManName() const { return manName; }
  const std::string& EnemyManName() const { return enemyManName; }
  const std::shared_ptr<const Template>& EnemyPrefab() const { return enemyPrefab; }

  // --- the player's man, as the driver sees him; stands in for the player's wrapper until the
  // men are connected ---
  // Ends the level as lost: the player's man died, by a crash (any cause but a fall) or not.
  void ForceFail(bool crashed);
  bool PlayerCrashed() const { return playerCrashed; }
  // Length of the player's centre velocity, metres per second.
  float PlayerSpeed() const { return 0; }

 private:
  bool end = false;
  bool cleared = false;
  bool playerCrashed = false;
  std::string manName;
  std::string enemyManName;
  std::shared_ptr<const Template> enemyPrefab;
  int deathConditionVersion = 0;
  int levelCompleteVersion = 0;
  int enemyVersion = 0;
  int soundVersion = 0;
  int vibrationVersion = 0;
  Velbo::SoundManager* soundManager = nullptr;
  Velbo::HyperCasual::IVibrator* vibrator = nullptr;
};
