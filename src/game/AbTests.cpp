/*
 * Registers the tests with their candidate values, then copies the assigned ones into the fields
 * that the getters return.
 */
#include "game/AbTests.h"

using Velbo::HyperCasual::SystemService;

// The first value in each list equals that field's initial value in the header, such as 11 for
// Enemy; change both together.
void AbTests::OnCreateEntries() {
  Set<Test>("LevelTable", {"27", "28", "29", "30", "32"});
  Set<Test>("Camera", {"20"});
  Set<Test>("Light", {"0", "31"});
  Set<Test>("DeathCondition", {"8"});
  Set<Test>("SettingsIcon", {"29"});
  Set<Test>("LevelIndexView", {"0"});
  Set<Test>("Vibration", {"0", "24"});
  Set<Test>("LevelComplete", {"8"});
  Set<Test>("Sound", {"21"});
  Set<Test>("Enemy", {"11", "12"});
}

// Without an entry the current value is handed back, so cameraVersion would stay 20.
int AbTests::IntValue(const SystemService& service, const char* prefix, int current) const {
  const AbTestEntry* e = Entry(prefix);
  return e ? service.GetTestGroupIntValue(*e) : current;
}

void AbTests::FetchAssigned(const SystemService& systemService) {
  // The table name is text, so it bypasses IntValue but likewise keeps its value when there is no
  // entry.
  if (const AbTestEntry* e = Entry("LevelTable")) levelTableName = systemService.GetTestGroupStringValue(*e);
  cameraVersion = IntValue(systemService, "Camera", cameraVersion);
  lightVersion = IntValue(systemService, "Light", lightVersion);
  deathConditionVersion = IntValue(systemService, "DeathCondition", deathConditionVersion);
  settingsIconVersion = IntValue(systemService, "SettingsIcon", settingsIconVersion);
  levelIndexViewVersion = IntValue(systemService, "LevelIndexView", levelIndexViewVersion);
  vibrationVersion = IntValue(systemService, "Vibration", vibrationVersion);
  levelCompleteVersion = IntValue(systemService, "LevelComplete", levelCompleteVersion);
  soundVersion = IntValue(systemService, "Sound", soundVersion);
  enemyVersion = IntValue(systemService, "Enemy", enemyVersion);
}
