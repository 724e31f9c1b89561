#include "game/Level.h"

#include "engine/ComponentRegistry.h"

TW_REGISTER_COMPONENT(Level)

void Level::ManualStart(Velbo::SoundManager* soundManager_, const std::string& manName_,
                        std::optional<Vector3> /*manColor: given to the player's man*/, int deathConditionVersion_,
                        int levelCompleteVersion_, std::shared_ptr<const Template> enemyPrefab_,
                        const std::string& enemyManName_, int enemyVersion_, int soundVersion_,
                        Velbo::HyperCasual::IVibrator* vibrator_, int vibrationVersion_) {
  soundManager = soundManager_;
  manName = manName_;
  deathConditionVersion = deathConditionVersion_;
  levelCompleteVersion = levelCompleteVersion_;
  enemyPrefab = std::move(enemyPrefab_);
  enemyManName = enemyManName_;
  enemyVersion = enemyVersion_;
  soundVersion = soundVersion_;
  vibrator = vibrator_;
  vibrationVersion = vibrationVersion_;
  // The player, goal, course and hazards start here once they are connected.
}

void Level::ChangeMan(const std::string& manName_, std::optional<Vector3> /*manColor*/) {
  manName = manName_;
  // The player's wrapper replaces his man here once the men are connected.
}

void Level::ManualFixedUpdate(float /*deltaTime*/, const Velbo::HyperCasual::PointerState& /*pointer*/,
                              float /*enemySpeedControlFactor*/) {
  // Falls, the men's control and the hazards are stepped here once they are connected.
}

void Level::ManualUpdate(float /*deltaTime*/, const Node* /*cameraTransform*/) {
  // The goal test, the rival and the visuals are updated here once they are connected.
}

void Level::ForceClear() {
  end = true;
  cleared = true;
}

void Level::ForceFail(bool crashed) {
  if (end) return;
  end = true;
  playerCrashed = crashed;
}
