#pragma once
// The behaviour variants a player gets, named: read once from the version numbers of the A/B tests
// and the level table, and handed to the driver and to every level it starts.
#include <optional>

class AbTests;
class LevelTable;

struct VariantSettings {
  // The raw version numbers the settings are read from; the defaults are the A/B tests' own.
  struct Versions {
    int deathCondition = 8;
    int levelComplete = 8;
    int enemy = 11;
    int sound = 21;
    int vibration = 0;
    // The level table's camera version when it is 0 or more, else the A/B test's.
    int tableCamera = -1;
    int camera = 20;
    int light = 0;
    int levelIndexView = 0;
    int settings = 0;
    int offer = 0;
  };

  // A fall off the course is decided by the level: a man whose mass centre is more than
  // `relativeHeight` below the road centre, moving down, with no ground found by a sphere of
  // `sphereCastRadius` cast along his motion, dies by a fall (and his own height check is off).
  struct FallDeath {
    float relativeHeight = 0;
    float sphereCastRadius = 0;
  };
  // None: the level checks no falls and each man compares himself with the goal's height.
  std::optional<FallDeath> fallDeath;

  // Passed to the goal, which chooses its own celebration by it.
  int levelCompleteVersion = 8;

  // Which rival template the driver hands to the levels, and from which level index on the rival
  // has a man (before it the level gets the template but no name).
  enum class RivalTemplate { None, Version11, Version12 };
  RivalTemplate rivalTemplate = RivalTemplate::Version11;
  int rivalFromLevelIndex = 4;
  // The level creates rivals at all (versions above 12 pass a template but never get one).
  bool rivalSpawns = true;
  // The rival's fall is checked at his own place; otherwise he gets the player's check height.
  bool rivalChecksOwnFall = false;

  // The men read the sound version for their own footstep rules.
  int soundVersion = 21;
  // Only the player's own man is heard, at his sound's own volume and pitch.
  bool onlyPlayerHeard = false;
  // Far sounds are also lower in pitch, not only quieter.
  bool pitchFallsWithDistance = true;

  // The device vibrates: the men's impacts, the driver's button presses, and a settings button
  // (for its vibration switch) on phones that have a vibrator.
  bool vibration = false;

  // The camera routine (0, 5, 7, 10, 20 or 28).
  int cameraVersion = 20;
  // The main light comes from the turned direction (45°, -60°, 0°).
  bool turnedLight = false;
  // The level number is shown once the player is past the first level.
  bool levelIndexShown = false;
  // The settings badge marks what changed (an unveiled item, a man bought or unveiled) until the
  // settings screen is opened; otherwise it shows whenever something can be bought.
  bool badgeMarksChanges = false;
  // A man is offered at most once in a run; otherwise after every level while he is locked.
  bool offerEachManOnce = false;

  static VariantSettings FromVersions(const Versions& versions);
  static VariantSettings From(const AbTests& abTests, const LevelTable& levelTable);
};
