// Game watch: plays the game's own level loop (the driver with its level table, money and saves)
// headless on the virtual clock with scripted pointer input, and prints one line per level played
// (index, simulated seconds, outcome, best progress) and a report of the man's state whenever he
// has made no progress for a while, so that a stall in a long run can be found and measured.
//
//   gamewatch --data-dir DIR --input FILE [--seconds N] [--stuck S] [--stop-after-stuck S]
//             [--every S] [--no-stall-watch]
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Application.h"
#include "engine/DataDirectory.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/ArticulationBody.h"
#include "framework/input/PointerState.h"
#include "game/Enemy.h"
#include "game/GameScene.h"
#include "game/Level.h"
#include "game/LevelTable.h"
#include "game/Main.h"
#include "game/Player.h"
#include "game/men/ManDefault.h"

namespace {

struct Config {
  std::string dataDir;
  std::string input;
  double seconds = 3600;
  // Seconds without progress, while the man is alive, before his state is reported.
  double stuck = 60;
  // Ends the run once a stall has lasted this long (0: never).
  double stopAfterStuck = 0;
  // Seconds between the reports of one stall.
  double every = 300;
  // Switches the levels' stall watch off, so that a stall lasts as long as the man stays stuck.
  bool noStallWatch = false;
};

[[noreturn]] void Usage() {
  std::fputs(
      "usage: gamewatch --data-dir DIR --input FILE [--seconds N] [--stuck S] [--stop-after-stuck S] [--every S]\n"
      "                 [--no-stall-watch]\n",
      stderr);
  std::exit(2);
}

Config Parse(int argc, char** argv) {
  Config c;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--data-dir")
      c.dataDir = value();
    else if (a == "--input")
      c.input = value();
    else if (a == "--seconds")
      c.seconds = std::atof(value());
    else if (a == "--stuck")
      c.stuck = std::atof(value());
    else if (a == "--stop-after-stuck")
      c.stopAfterStuck = std::atof(value());
    else if (a == "--every")
      c.every = std::atof(value());
    else if (a == "--no-stall-watch")
      c.noStallWatch = true;
    else
      Usage();
  }
  if (c.dataDir.empty() || c.input.empty()) Usage();
  return c;
}

void PrintVector(const char* name, Vector3 v) { std::printf(" %s=(%.3f, %.3f, %.3f)", name, v.x, v.y, v.z); }

// The man's pose, feet and controller state, one block of lines.
void ReportMan(const Level& level, bool pointerDown) {
  Player* player = level.GetPlayer();
  Man* man = player ? player->GetMan() : nullptr;
  if (!man) return;
  std::printf("  road: progress=%.4f", level.Progress());
  PrintVector("centre", level.RoadCenter());
  PrintVector("forward", level.RoadPose() * Vector3::forward());
  std::printf(" width=%.2f pointer=%s\n", level.RoadWidth(), pointerDown ? "down" : "up");
  std::printf("  man:");
  PrintVector("hips", man->CenterPosition());
  PrintVector("velocity", man->CenterVelocity());
  PrintVector("massCentre", man->MassCenter());
  std::printf("\n");
  auto* d = dynamic_cast<ManDefault*>(man);
  if (!d) return;
  if (d->hips) {
    const Node* h = d->hips->GetNode();
    std::printf("  hips:");
    PrintVector("up", h->Up());
    PrintVector("forward", h->Forward());
    PrintVector("angularVelocity", d->hips->Body()->AngularVelocity());
    std::printf("\n");
  }
  std::printf("  controller: forceFactor=%.3f landedL=%d landedR=%d pressedL=%d pressedR=%d energyResets=%d",
              d->ForceFactor(), d->LandedL(), d->LandedR(), d->PressedL(), d->PressedR(), d->EnergyResets());
  PrintVector("thrust", d->LastThrust());
  ManDefault::GaitState g = d->Gait();
  std::printf("\n  gait: cycleSpeedL=%.3f cycleSpeedR=%.3f goalCycleL=%.3f goalCycleR=%.3f\n", g.cycleSpeedL,
              g.cycleSpeedR, g.goalCycleL, g.goalCycleR);
  ManPart* parts[] = {d->hips,      d->head,      d->thighL,   d->thighR,   d->lowerLegL,
                      d->lowerLegR, d->upperArmL, d->upperArmR, d->forearmL, d->forearmR};
  for (ManPart* p : parts) {
    if (!p) continue;
    std::printf("  part %-10s", p->GetNode()->Name().c_str());
    PrintVector("p", p->GetNode()->Position());
    PrintVector("v", p->Body()->Velocity());
    PrintVector("up", p->GetNode()->Up());
    std::printf("\n");
  }
  if (d->footL) PrintVector("  footL", d->footL->Position());
  if (d->footR) PrintVector("footR", d->footR->Position());
  PrintVector("landL", d->LandPointL());
  PrintVector("landR", d->LandPointR());
  std::printf("\n");
  // The state as a fixture: the hips' position and rotation, each part's joint position, the gait.
  const Node* h = d->hips ? d->hips->GetNode() : nullptr;
  if (h) {
    Vector3 p = h->Position();
    Quaternion q = h->Rotation();
    std::printf("  fixture: {%.9g, %.9g, %.9g}, {%.9g, %.9g, %.9g, %.9g}, {", p.x, p.y, p.z, q.x, q.y, q.z, q.w);
    for (ManPart* part : parts) {
      if (!part || part == d->hips) continue;
      ArticulationBody::ReducedSpace j = part->Body()->JointPosition();
      std::printf("{%.9g, %.9g, %.9g}, ", j[0], j[1], j[2]);
    }
    std::printf("}, {%.9g, %.9g, %.9g, %.9g}\n", g.cycleSpeedL, g.cycleSpeedR, g.goalCycleL, g.goalCycleR);
  }
  if (Enemy* enemy = level.GetEnemy()) {
    std::printf("  rival: alive=%d", enemy->Alive());
    PrintVector("hips", enemy->CenterPosition());
    std::printf("\n");
  }
}

const char* Outcome(const Level& level) {
  if (!level.End()) return "unfinished";
  if (level.Cleared()) return "cleared";
  if (level.PlayerCrashed()) return "crashed";
  return "lost";
}

}  // namespace

int main(int argc, char** argv) {
  Config config = Parse(argc, argv);
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  DataDirectory::Set(config.dataDir);
  ScriptedInput script;
  try {
    script.Load(config.input);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamewatch: %s\n", e.what());
    return 2;
  }

  Application::Settings settings;
  settings.headless = true;
  Application app(settings);
  GameScene game(app, 540, 960);
  app.hooks.pollInput = [&] {
    Input::BeginFrame();
    script.Apply(Time::UnscaledTime());
    game.PollInput();
    return true;
  };

  Main& main = game.GetMain();
  int watchedCount = 0;
  int watchedIndex = 0;
  std::string watchedName;
  double levelStart = 0, bestProgress = 0, lastGain = 0, lastReport = 0;
  bool stalled = false;
  int exitCode = 0;
  app.RunFrame();
  while (Time::UnscaledTime() < config.seconds) {
    app.RunFrame();
    double now = Time::UnscaledTime();
    Level* level = main.CurrentLevel();
    // A new level may take the old one's address, so levels are told apart by the loop's count.
    if (main.LevelsStarted() != watchedCount) {
      if (watchedCount == 0) std::printf("table %s\n", main.GetAbTests().LevelTableName().c_str());
      // A failure reloads within the frame that ended the level, before its end could be seen.
      if (watchedCount > 0 && levelStart >= 0)
        std::printf("level %d (%s) lost after %.1f s, best progress %.3f%s\n", watchedIndex, watchedName.c_str(),
                    now - levelStart, bestProgress, stalled ? " (after a stall)" : "");
      watchedCount = main.LevelsStarted();
      if (level && config.noStallWatch) level->stallWatch.stallSeconds = FLT_MAX;
      watchedIndex = main.CurrentLevelIndex();
      const LevelTable& table = main.GetLevelTable();
      int count = table.Count();
      watchedName = count > 0 ? table.LevelNames()[((watchedIndex % count) + count) % count] : "";
      levelStart = lastGain = now;
      bestProgress = level ? level->Progress() : 0;
      stalled = false;
      continue;
    }
    if (!level) continue;
    if (level->End()) {
      if (levelStart >= 0) {
        std::printf("level %d (%s) %s after %.1f s, best progress %.3f%s\n", watchedIndex, watchedName.c_str(),
                    Outcome(*level), now - levelStart, bestProgress, stalled ? " (after a stall)" : "");
        std::fflush(stdout);
        levelStart = -1;
      }
      continue;
    }
    if (level->Progress() > bestProgress + 0.005) {
      bestProgress = level->Progress();
      lastGain = now;
      if (stalled) std::printf("  progress again after %.1f s\n", now - lastReport);
      stalled = false;
    }
    double still = now - lastGain;
    if (still >= config.stuck && (!stalled || now - lastReport >= config.every)) {
      std::printf("STUCK level %d at t=%.1f: %.1f s without progress (level time %.1f s)\n", watchedIndex, now, still,
                  now - levelStart);
      ReportMan(*level, main.GetPointerState().AnyDown());
      std::fflush(stdout);
      stalled = true;
      lastReport = now;
    }
    if (config.stopAfterStuck > 0 && still >= config.stopAfterStuck) {
      std::printf("stopping: stalled for %.1f s\n", still);
      exitCode = 1;
      break;
    }
  }
  Preferences::SaveShared();
  std::printf("played %d levels in %.1f s; saved level index %d\n", main.LevelsStarted(), Time::UnscaledTime(),
              main.GetSaveData().LevelIndex());
  return exitCode;
}
