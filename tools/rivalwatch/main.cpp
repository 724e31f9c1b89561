// Rival watch: plays one campaign level headless under the autopilot beside the rival of a variant,
// retrying it after each death, and prints one line a try: how it ended (cleared, the cause of the
// player's death, or failed standing), when and how far along, where the rival was then (ahead or
// behind along the road, to which side), how many rivals dropped in and how each one died, and how
// near the two men came (the closest pair of body parts, and the seconds they spent within kTouch
// of each other, and how long before the end they last did). With --every S it also prints both
// men every S seconds, the autopilot's offset from the centre line and its drag, and how long each
// cannon pillar has been up. --seed S seeds the rival's drop points as the executable's --seed
// does; --enemy-version 0 plays without a rival. --table T plays level table T (27 by default), whose
// speed control the rival keeps.
//
//   rivalwatch --level N [--enemy-version 0|11|12] [--seconds S] [--every S] [--seed S] [--table T]
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/RigidBody.h"
#include "game/Enemy.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/ManPart.h"
#include "game/Player.h"
#include "game/hazards/CannonPillar.h"
#include "game/hazards/LevelHazards.h"
#include "game/men/Man.h"

namespace {

[[noreturn]] void Usage() {
  std::fputs("usage: rivalwatch --level N [--enemy-version 0|11|12] [--seconds S] [--every S] [--seed S] [--table T]\n",
             stderr);
  std::exit(2);
}

// Body parts whose centres come this near count as touching.
constexpr float kTouch = 0.6f;

const char* CauseName(Man::CauseOfDeath c) {
  switch (c) {
    case Man::CauseOfDeath::Crash: return "Crash";
    case Man::CauseOfDeath::MyBlade: return "MyBlade";
    case Man::CauseOfDeath::OtherBlade: return "OtherBlade";
    case Man::CauseOfDeath::Fall: return "Fall";
  }
  return "?";
}

// Closest distance between the centres of two men's body parts (the pieces cut off included).
float Closest(const Man& a, const Man& b) {
  float best = FLT_MAX;
  auto pa = a.GetNode()->GetComponentsInChildren<ManPart>();
  auto pb = b.GetNode()->GetComponentsInChildren<ManPart>();
  for (const ManPart* x : pa)
    for (const ManPart* y : pb) best = std::min(best, (x->GetNode()->Position() - y->GetNode()->Position()).Magnitude());
  return best;
}

struct Try {
  double start = 0;
  float closest = FLT_MAX;
  double touching = 0;
  // When the men last touched (-1: never in this try).
  double lastTouch = -1;
  std::vector<std::string> rivalDeaths;
  // Rivals are told apart by the level's count of them: a new one may take an old one's address.
  int watchedRival = 0;
  bool rivalDeathCounted = false;
};

}  // namespace

int main(int argc, char** argv) {
  int index = -1, enemyVersion = 11;
  double seconds = 150, every = 0;
  unsigned seed = 0;
  std::string tableName = "27";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) Usage();
    if (a == "--level")
      index = std::atoi(argv[++i]);
    else if (a == "--enemy-version")
      enemyVersion = std::atoi(argv[++i]);
    else if (a == "--seconds")
      seconds = std::atof(argv[++i]);
    else if (a == "--every")
      every = std::atof(argv[++i]);
    else if (a == "--table")
      tableName = argv[++i];
    else if (a == "--seed")
      seed = (unsigned)std::strtoul(argv[++i], nullptr, 10);
    else
      Usage();
  }
  if (index < 0) Usage();

  Application app;
  LevelRunner::Options options;
  options.UseEnemyVersion(enemyVersion);
  options.randomSeed = seed;
  LevelRunner runner(app, options);
  runner.autopilot.emplace();
  auto table = LevelTable::Load(tableName);
  if (!table) {
    std::fprintf(stderr, "rivalwatch: no level table %s\n", tableName.c_str());
    return 1;
  }
  runner.PlayTable(std::move(table), index);

  // Watched after every physics step, as a root added after the runner's: a death that reloads the
  // level at once is gone by the end of the frame.
  struct Watch : Application::Root {
    LevelRunner* runner = nullptr;
    int index = 0;
    double start = 0, every = 0, nextPrint = 0;
    int tries = 0, started = 0;
    bool reported = true, left = false;
    Try t;

    void Report(const Level& level, double now) {
      reported = true;
      const Player* player = level.GetPlayer();
      const Enemy* rival = level.GetEnemy();
      std::string outcome = player && player->Goaled()   ? "cleared"
                            : !player || player->Alive() ? "stalled"
                                                         : CauseName(player->GetMan()->Cause());
      Vector3 fwd = level.RoadPose() * Vector3::forward(), right = level.RoadPose() * Vector3::right();
      std::string where = "none";
      if (rival && player) {
        Vector3 a = rival->CenterPosition() - player->CenterPosition();
        char text[96];
        std::snprintf(text, sizeof text, "%+.1f ahead %+.1f right%s", Vector3::Dot(a, fwd), Vector3::Dot(a, right),
                      rival->Alive() ? "" : " (down)");
        where = text;
      }
      std::string deaths;
      for (const std::string& d : t.rivalDeaths) deaths += (deaths.empty() ? "" : ",") + d;
      std::printf("try %d  %-10s at %5.1f s (%5.1f into the try)  progress %.2f  rival %s  rivals %d died [%s]"
                  "  closest %.2f  touching %.1f s, last %.1f s before\n",
                  tries, outcome.c_str(), now - start, now - t.start, level.Progress(), where.c_str(),
                  level.EnemiesSpawned(), deaths.c_str(), t.closest == FLT_MAX ? -1.0f : t.closest, t.touching,
                  t.lastTouch < 0 ? -1.0 : now - t.lastTouch);
    }

    void FixedUpdate() override {
      Level* level = runner->GetLevel();
      double now = Time::GameTime();
      if (!level || runner->LevelIndex() != index) {
        left = true;
        return;
      }
      // A new try's level may take the last one's address: the session's count tells them apart.
      if (runner->Session().GetCounts().levelsStarted != started) {
        started = runner->Session().GetCounts().levelsStarted;
        ++tries;
        t = Try{};
        t.start = now;
        reported = false;
      }
      const Player* player = level->GetPlayer();
      const Enemy* rival = level->GetEnemy();
      if (level->EnemiesSpawned() != t.watchedRival) {
        t.watchedRival = level->EnemiesSpawned();
        t.rivalDeathCounted = false;
      }
      if (rival && !rival->Alive() && !t.rivalDeathCounted) {
        t.rivalDeathCounted = true;
        t.rivalDeaths.push_back(CauseName(rival->GetMan()->Cause()));
      }
      if (!reported && player && player->GetMan() && rival && rival->GetMan()) {
        float d = Closest(*player->GetMan(), *rival->GetMan());
        t.closest = std::min(t.closest, d);
        if (d < kTouch) {
          t.touching += Time::FixedDeltaTime();
          t.lastTouch = now;
        }
      }
      if (!reported && (level->End() || !player || !player->Alive() || player->Goaled())) Report(*level, now);
      if (every > 0 && now - start >= nextPrint) {
        nextPrint += every;
        Vector3 p = player ? player->CenterPosition() : Vector3::zero();
        Vector3 r = rival ? rival->CenterPosition() : Vector3::zero();
        // Each cannon pillar: the seconds since it last shot up, while it is up.
        std::string pillars;
        for (const CannonPillar* c : level->Hazards().CannonPillars()) {
          char text[32];
          std::snprintf(text, sizeof text, c->Raised() ? " %.1f" : " -", c->Time());
          pillars += text;
        }
        const Autopilot& pilot = *runner->autopilot;
        std::printf("%6.1f s  try %d  progress %.2f  man (%.1f %.1f %.1f)  off %+.2f  drag (%+.2f %+.2f)"
                    "  rival (%.1f %.1f %.1f)%s%s%s\n",
                    now - start, tries, level->Progress(), p.x, p.y, p.z, pilot.Offset(), pilot.Drag().x,
                    pilot.Drag().y, r.x, r.y, r.z,
                    rival && !rival->Alive() ? " down" : "", pillars.empty() ? "" : "  pillars up", pillars.c_str());
      }
    }
  } watch;
  watch.runner = &runner;
  watch.index = index;
  watch.start = Time::GameTime();
  watch.every = watch.nextPrint = every;
  app.AddRoot(&watch);
  while (Time::GameTime() - watch.start < seconds && !watch.left) app.RunFrame();
  if (!watch.reported && runner.GetLevel()) watch.Report(*runner.GetLevel(), Time::GameTime());
  app.RemoveRoot(&watch);
  return 0;
}
