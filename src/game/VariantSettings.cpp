/*
 * Turns raw version numbers into named settings. From only collects the numbers from the two
 * sources, and FromVersions does all the interpreting, so it also works on numbers given directly.
 */
#include "game/VariantSettings.h"

#include "game/AbTests.h"
#include "game/LevelTable.h"

VariantSettings VariantSettings::FromVersions(const Versions& v) {
  VariantSettings s;
  switch (v.deathCondition) {
    case 5: s.fallDeath = FallDeath{-2, 1}; break;
    case 7: s.fallDeath = FallDeath{-10, 2}; break;
    case 8: s.fallDeath = FallDeath{-15, 4}; break;
    default: s.fallDeath.reset(); break;
  }
  s.levelCompleteVersion = v.levelComplete;

  if (v.enemy >= 12) {
    s.rivalTemplate = RivalTemplate::Version12;
    s.rivalFromLevelIndex = 1;
  } else if (v.enemy == 11) {
    s.rivalTemplate = RivalTemplate::Version11;
    s.rivalFromLevelIndex = 4;
  } else {
    // rivalFromLevelIndex keeps its default of 4 here.
    s.rivalTemplate = RivalTemplate::None;
  }
  s.rivalSpawns = v.enemy == 11 || v.enemy == 12;
  s.rivalChecksOwnFall = v.enemy >= 12;

  s.soundVersion = v.sound;
  // Versions 17 to 20 fall between this test and the next: other men are heard too, but distance
  // does not lower the pitch.
  s.onlyPlayerHeard = v.sound <= 16;
  s.pitchFallsWithDistance = v.sound >= 21;
  s.vibration = v.vibration >= 24;

  // 0 is a valid table version: a table value of 0 beats a test value of 20, while -1 lets the 20
  // through.
  s.cameraVersion = v.tableCamera >= 0 ? v.tableCamera : v.camera;
  s.turnedLight = v.light > 30;
  s.levelIndexShown = v.levelIndexView == 7;
  s.badgeMarksChanges = v.settings >= 20;
  s.offerEachManOnce = v.offer > 21;
  return s;
}

VariantSettings VariantSettings::From(const AbTests& abTests, const LevelTable& levelTable) {
  Versions v;
  v.deathCondition = abTests.DeathConditionVersion();
  v.levelComplete = abTests.LevelCompleteVersion();
  v.enemy = abTests.EnemyVersion();
  v.sound = abTests.SoundVersion();
  v.vibration = abTests.VibrationVersion();
  v.tableCamera = levelTable.CameraVersion();
  v.camera = abTests.CameraVersion();
  v.light = abTests.LightVersion();
  v.levelIndexView = abTests.LevelIndexViewVersion();
  v.settings = levelTable.SettingsVersion();
  v.offer = levelTable.OfferVersion();
  return FromVersions(v);
}
