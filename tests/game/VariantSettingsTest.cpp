/*
 * Feeds version numbers to VariantSettings::FromVersions and checks the settings that come out.
 * Most tests walk a table of cases: each row names the version it sets, leaves the rest at their
 * defaults and builds a fresh VariantSettings, so rows share no state and their order is free.
 * Failure messages in the loops carry the version or the row index, as the line number alone would
 * not tell which row failed.
 */
#include "game/VariantSettings.h"

#include <gtest/gtest.h>

using Rival = VariantSettings::RivalTemplate;

// Each version number lands on its named setting at the thresholds the variants use.
TEST(VariantSettings, FallDeathByDeathConditionVersion) {
  // Height and radius of the unchecked rows are fillers that are never compared. Version 6 lies
  // between two checked versions, so a plain "5 or more" rule would fail here.
  struct Case {
    int version;
    bool checked;
    float height, radius;
  } cases[] = {{5, true, -2, 1}, {7, true, -10, 2}, {8, true, -15, 4}, {0, false, 0, 0}, {6, false, 0, 0},
               {9, false, 0, 0}};
  for (const Case& c : cases) {
    VariantSettings s = VariantSettings::FromVersions({.deathCondition = c.version});
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_EQ(s.fallDeath.has_value(), c.checked) << c.version;
    if (!c.checked) continue;
    EXPECT_EQ(s.fallDeath->relativeHeight, c.height) << c.version;
    EXPECT_EQ(s.fallDeath->sphereCastRadius, c.radius) << c.version;
  }
}

TEST(VariantSettings, RivalByEnemyVersion) {
  // Versions 12 and 13 differ only in spawning, so choosing a template must not by itself imply
  // that a rival spawns.
  struct Case {
    int version;
    Rival tpl;
    int fromLevel;
    bool spawns, ownFall;
  } cases[] = {{10, Rival::None, 4, false, false},
               {11, Rival::Version11, 4, true, false},
               {12, Rival::Version12, 1, true, true},
               {13, Rival::Version12, 1, false, true}};
  for (const Case& c : cases) {
    VariantSettings s = VariantSettings::FromVersions({.enemy = c.version});
    EXPECT_EQ(s.rivalTemplate, c.tpl) << c.version;
    // Without a template the start level is not compared, so the 4 in the row of version 10 has no
    // effect.
    if (c.tpl != Rival::None) {
      EXPECT_EQ(s.rivalFromLevelIndex, c.fromLevel) << c.version;
    }
    EXPECT_EQ(s.rivalSpawns, c.spawns) << c.version;
    EXPECT_EQ(s.rivalChecksOwnFall, c.ownFall) << c.version;
  }
}

TEST(VariantSettings, ThresholdsOfTheOtherVersions) {
  struct Case {
    VariantSettings::Versions versions;
    // A pointer to member lets one table check different bool fields. Rows sit on both sides of
    // each switch, e.g. sound 16 against 17; levelIndexView needs three, as 7 alone turns it on.
    bool VariantSettings::*setting;
    bool expected;
  } cases[] = {
      {{.sound = 16}, &VariantSettings::onlyPlayerHeard, true},
      {{.sound = 17}, &VariantSettings::onlyPlayerHeard, false},
      {{.sound = 20}, &VariantSettings::pitchFallsWithDistance, false},
      {{.sound = 21}, &VariantSettings::pitchFallsWithDistance, true},
      {{.vibration = 23}, &VariantSettings::vibration, false},
      {{.vibration = 24}, &VariantSettings::vibration, true},
      {{.light = 30}, &VariantSettings::turnedLight, false},
      {{.light = 31}, &VariantSettings::turnedLight, true},
      {{.levelIndexView = 6}, &VariantSettings::levelIndexShown, false},
      {{.levelIndexView = 7}, &VariantSettings::levelIndexShown, true},
      {{.levelIndexView = 8}, &VariantSettings::levelIndexShown, false},
      {{.settings = 19}, &VariantSettings::badgeMarksChanges, false},
      {{.settings = 20}, &VariantSettings::badgeMarksChanges, true},
      {{.offer = 21}, &VariantSettings::offerEachManOnce, false},
      {{.offer = 22}, &VariantSettings::offerEachManOnce, true},
  };
  for (const Case& c : cases) {
    VariantSettings s = VariantSettings::FromVersions(c.versions);
    // The row index, which works only because c is a reference into the array; a copy would have
    // an unrelated address.
    EXPECT_EQ(s.*c.setting, c.expected) << &c - cases;
  }
}

// The table's camera version wins when it is set (0 or more); the A/B test's otherwise.
TEST(VariantSettings, CameraVersionFromTableOrTest) {
  EXPECT_EQ(VariantSettings::FromVersions({.tableCamera = -1, .camera = 20}).cameraVersion, 20);
  // Zero is the edge case: a test for "greater than 0" would wrongly give 20 here.
  EXPECT_EQ(VariantSettings::FromVersions({.tableCamera = 0, .camera = 20}).cameraVersion, 0);
  EXPECT_EQ(VariantSettings::FromVersions({.tableCamera = 28, .camera = 20}).cameraVersion, 28);
}
