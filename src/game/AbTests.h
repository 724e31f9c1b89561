#pragma once
// The game's A/B tests: which level table, light, vibration and enemy variant a player gets, and
// the fixed versions of the other behaviour variants.
#include <array>
#include <string>
#include <utility>

#include "framework/AbTestsBase.h"

class AbTests : public Velbo::HyperCasual::AbTestsBase {
 public:
  // Slots of the stored group list; several tests share a slot, and the real test of a slot wins.
  enum class Test {
    LevelTable = 0,
    Camera = 1,
    Light = 1,
    DeathCondition = 2,
    SettingsIcon = 2,
    LevelIndexView = 3,
    Vibration = 3,
    LevelComplete = 4,
    Sound = 4,
    Enemy = 5,
    Count = 6,
  };
  friend constexpr std::array<std::pair<const char*, Test>, 11> AbTestSlotNames(Test) {
    return {{{"LevelTable", Test::LevelTable},
             {"Camera", Test::Camera},
             {"Light", Test::Light},
             {"DeathCondition", Test::DeathCondition},
             {"SettingsIcon", Test::SettingsIcon},
             {"LevelIndexView", Test::LevelIndexView},
             {"Vibration", Test::Vibration},
             {"LevelComplete", Test::LevelComplete},
             {"Sound", Test::Sound},
             {"Enemy", Test::Enemy},
             {"Count", Test::Count}}};
  }

  void FetchAssigned(const Velbo::HyperCasual::SystemService& systemService) override;

  const std::string& LevelTableName() const { return levelTableName; }
  int CameraVersion() const { return cameraVersion; }
  int LightVersion() const { return lightVersion; }
  int DeathConditionVersion() const { return deathConditionVersion; }
  int SettingsIconVersion() const { return settingsIconVersion; }
  int LevelIndexViewVersion() const { return levelIndexViewVersion; }
  int VibrationVersion() const { return vibrationVersion; }
  int LevelCompleteVersion() const { return levelCompleteVersion; }
  int SoundVersion() const { return soundVersion; }
  int EnemyVersion() const { return enemyVersion; }

 protected:
  void OnCreateEntries() override;

 private:
  int IntValue(const Velbo::HyperCasual::SystemService& service, const char* prefix, int current) const;

  // Until FetchAssigned runs, every value is its test's default.
  std::string levelTableName = "27";
  int cameraVersion = 20;
  int lightVersion = 0;
  int deathConditionVersion = 8;
  int settingsIconVersion = 29;
  int levelIndexViewVersion = 0;
  int vibrationVersion = 0;
  int levelCompleteVersion = 8;
  int soundVersion = 21;
  int enemyVersion = 11;
};
