// Obstacle watch: plays one campaign level headless under the autopilot, retrying it after each
// death, and prints how the rain's obstacles met the camera and the blades: the camera's closest
// approach to an obstacle's surface, the seconds its lens spent inside one (a picture taken then
// shows the obstacle's inside or nothing) and within kNear of one (it then fills a corner of the
// picture), the largest camera height above the road, and how many
// obstacles were spawned and cut, and how near the camera came to the ball a rain spawns its
// obstacles in (below 0: a sphere could appear around the lens, or fall onto it). With --every S it also prints the camera, the man and the nearest
// obstacle every S seconds. --lifts R makes the autopilot lift its finger R times a second at random
// (seeded by --seed), so that the man dies and the camera pulls back as it does after a death;
// --enemy-version N brings the rival of that variant.
//
//   obstaclewatch --level N [--seconds S] [--every S] [--lifts R --seed S] [--enemy-version N]
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "framework/PhysicCameraController.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/LevelTable.h"
#include "game/Player.h"
#include "game/hazards/DynamicObstacle.h"
#include "game/hazards/DynamicObstacleGenerator.h"
#include "game/hazards/LevelHazards.h"

namespace {

[[noreturn]] void Usage() {
  std::fputs("usage: obstaclewatch --level N [--seconds S] [--every S] [--lifts R --seed S] [--enemy-version N]\n",
             stderr);
  std::exit(2);
}

// The lens sits at the rig's centre; the near plane lies this far in front of it.
constexpr float kNearClip = 0.1f;
// An obstacle this near the lens fills a good part of the picture.
constexpr float kNear = 1.5f;

}  // namespace

int main(int argc, char** argv) {
  int index = -1;
  double seconds = 150, every = 0, lifts = 0;
  int seed = 1, enemyVersion = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) Usage();
    if (a == "--level")
      index = std::atoi(argv[++i]);
    else if (a == "--seconds")
      seconds = std::atof(argv[++i]);
    else if (a == "--every")
      every = std::atof(argv[++i]);
    else if (a == "--lifts")
      lifts = std::atof(argv[++i]);
    else if (a == "--seed")
      seed = std::atoi(argv[++i]);
    else if (a == "--enemy-version")
      enemyVersion = std::atoi(argv[++i]);
    else
      Usage();
  }
  if (index < 0) Usage();

  Application app;
  LevelRunner::Options options;
  if (enemyVersion >= 11) options.UseEnemyVersion(enemyVersion);
  LevelRunner runner(app, options);
  runner.autopilot.emplace();
  runner.autopilot->randomLiftsPerSecond = (float)lifts;
  runner.autopilot->SeedRandom(seed);
  auto table = LevelTable::Load("27");
  if (!table) {
    std::fputs("obstaclewatch: no level table 27\n", stderr);
    return 1;
  }
  runner.PlayTable(std::move(table), index);

  double closest = FLT_MAX, spawnClosest = FLT_MAX, inside = 0, near = 0, highest = -FLT_MAX, nextPrint = every;
  int tries = 0, spawned = 0, pieces = 0;
  const Level* seen = nullptr;
  std::set<const DynamicObstacle*> known;
  double start = Time::GameTime();
  while (Time::GameTime() - start < seconds) {
    app.RunFrame();
    Level* level = runner.GetLevel();
    if (!level || runner.LevelIndex() != index) break;
    if (level != seen) {
      seen = level;
      ++tries;
      known.clear();
    }
    Vector3 cam = runner.Rig().GetNode()->Position();
    highest = std::max(highest, (double)(cam.y - level->RoadCenter().y));
    float nearest = FLT_MAX;
    const DynamicObstacle* nearestObstacle = nullptr;
    for (const DynamicObstacleGenerator* g : level->Hazards().ObstacleGenerators()) {
      spawnClosest = std::min(spawnClosest, (double)((g->GetNode()->Position() - cam).Magnitude() - g->emitRadius));
      for (const DynamicObstacle* o : g->Obstacles()) {
        if (known.insert(o).second) (o->CutLevel() > 0 ? pieces : spawned) += 1;
        // A piece keeps the whole sphere's centre as its node's origin: the sphere bounds it.
        float d = (o->GetNode()->Position() - cam).Magnitude() - o->radius;
        if (d < nearest) nearest = d, nearestObstacle = o;
      }
    }
    double dt = Time::DeltaTime();
    closest = std::min(closest, (double)nearest);
    if (nearest < kNearClip) inside += dt;
    if (nearest < kNear) near += dt;
    double t = Time::GameTime() - start;
    if (every > 0 && t >= nextPrint) {
      nextPrint += every;
      Vector3 man = level->GetPlayer() ? level->GetPlayer()->CenterPosition() : Vector3::zero();
      Vector3 o = nearestObstacle ? nearestObstacle->GetNode()->Position() : Vector3::zero();
      std::printf("%6.1f s  try %d  progress %.2f  camera (%.1f %.1f %.1f) %.1f above the road  man (%.1f %.1f %.1f)"
                  "  nearest obstacle (%.1f %.1f %.1f) %.2f off\n",
                  t, tries, level->Progress(), cam.x, cam.y, cam.z, cam.y - level->RoadCenter().y, man.x, man.y, man.z,
                  o.x, o.y, o.z, nearest);
    }
  }
  std::printf("level %d: %d tries, camera at most %.1f above the road, %.2f off the nearest obstacle, %.2f s inside one, %.1f s within %.1f;"
              " %.2f off a rain's spawn ball; %d obstacles spawned, %d cut pieces\n",
              index + 1, tries, highest, closest == FLT_MAX ? -1.0 : closest, inside, near, kNear,
              spawnClosest == FLT_MAX ? -1.0 : spawnClosest, spawned, pieces);
  return 0;
}
