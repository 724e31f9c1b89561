// Soak run of the game's own level loop: many levels in one process under the autopilot, which
// lifts its finger at random moments so that the man dies and the level is retried. Prints the
// levels played, cleared and failed, load failures, positions that were not finite, exception
// lines, and the resident memory after 50, 500 and 1000 levels (and at the end).
//
//   soak [--levels N] [--seed S] [--lifts-per-second R] [--data-dir DIR]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "game/GameScene.h"
#include "game/Level.h"
#include "game/LevelSession.h"
#include "game/Main.h"
#include "game/Player.h"

namespace {
// Resident memory in MiB, from the second field of /proc/self/statm (pages).
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int Usage(const char* message) {
  std::fprintf(stderr, "soak: %s\nUsage: soak [--levels N] [--seed S] [--lifts-per-second R] [--data-dir DIR]\n",
               message);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  int levels = 1000;
  unsigned seed = 1;
  float liftsPerSecond = 0.1f;
  std::filesystem::path dataDir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("option " + a + " needs a value").c_str());
    std::string v = argv[++i];
    char* end = nullptr;
    if (a == "--levels") {
      levels = (int)std::strtol(v.c_str(), &end, 10);
    } else if (a == "--seed") {
      seed = (unsigned)std::strtoul(v.c_str(), &end, 10);
    } else if (a == "--lifts-per-second") {
      liftsPerSecond = std::strtof(v.c_str(), &end);
    } else if (a == "--data-dir") {
      dataDir = v;
      end = nullptr;
    } else {
      return Usage(("unknown option " + a).c_str());
    }
    if (end && *end) return Usage(("option " + a + " expects a number, got '" + v + "'").c_str());
  }
  if (levels <= 0) return Usage("--levels expects a positive number");

  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  bool ownDataDir = dataDir.empty();
  if (ownDataDir) dataDir = std::filesystem::temp_directory_path() / ("tw-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataDir);
  DataDirectory::Set(dataDir);

  // Exception lines are counted and the first ones kept; the log itself stays quiet.
  int exceptions = 0, errors = 0;
  std::map<std::string, int> exceptionTexts, errorTexts;
  Log::SetPrintLevel(LogType::Exception);
  int listener = Log::AddListener([&](LogType type, const std::string& message) {
    if (type == LogType::Exception) {
      ++exceptions;
      ++exceptionTexts[message];
    } else if (type == LogType::Error) {
      ++errors;
      // Numbers vary; the text up to the first digit or '=' tells the kind.
      ++errorTexts[message.substr(0, message.find_first_of("0123456789="))];
    }
  });

  auto wallStart = std::chrono::steady_clock::now();
  long nanFrames = 0, frames = 0;
  std::vector<std::pair<int, double>> memory;
  const int checkpoints[] = {50, 500, 1000};
  std::string stopped;
  {
    Application app;
    GameScene game(app, 540, 960);
    game.autopilot.emplace();
    game.autopilot->randomLiftsPerSecond = liftsPerSecond;
    game.autopilot->SeedRandom(seed);
    app.hooks.pollInput = [&] {
      Input::BeginFrame();
      game.PollInput();
      return true;
    };
    Main& main = game.GetMain();
    size_t next = 0;
    for (;;) {
      app.RunFrame();
      ++frames;
      stopped = game.StopReason();
      if (!stopped.empty()) break;
      const LevelSession::Counts& c = main.Session()->GetCounts();
      int played = c.levelsCleared + c.levelsFailed;
      if (Level* level = main.CurrentLevel())
        if (Player* p = level->GetPlayer())
          if (!Finite(p->CenterPosition()) || !Finite(p->MassCenter()) || !Finite(p->CenterVelocity())) ++nanFrames;
      while (next < std::size(checkpoints) && played >= checkpoints[next]) memory.push_back({checkpoints[next++], ResidentMiB()});
      if (played >= levels) break;
    }
    const LevelSession::Counts& c = main.Session()->GetCounts();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("levels played %d (cleared %d, failed %d), levels started %d, load failures %d\n",
                c.levelsCleared + c.levelsFailed, c.levelsCleared, c.levelsFailed, c.levelsStarted, c.loadFailures);
    std::printf("saved level index %d, money %.0f, random lifts %d, stall restarts %d\n",
                main.GetSaveData().LevelIndex(), main.GetSaveData().Money(), game.autopilot->RandomLifts(),
                game.autopilot->Restarts());
    std::printf("frames %ld, simulated %.0f s in %.1f s wall, frames with a non-finite man %ld\n", frames,
                Time::GameTime(), wall, nanFrames);
    std::printf("exception lines %d, error lines %d\n", exceptions, errors);
    for (const auto& [text, count] : exceptionTexts) std::printf("  %dx %s\n", count, text.c_str());
    for (const auto& [text, count] : errorTexts) std::printf("  %dx error: %s...\n", count, text.c_str());
    for (const auto& [level, mib] : memory) std::printf("resident memory at level %d: %.1f MiB\n", level, mib);
    std::printf("resident memory at the end: %.1f MiB\n", ResidentMiB());
  }
  Log::RemoveListener(listener);
  Preferences::SaveShared();
  if (ownDataDir) std::filesystem::remove_all(dataDir);
  if (!stopped.empty()) {
    std::fprintf(stderr, "soak: %s\n", stopped.c_str());
    return 1;
  }
  return exceptions > 0 || nanFrames > 0 ? 1 : 0;
}
