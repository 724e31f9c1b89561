// Headless play of the first level under the autopilot as a player's run goes (from the load to
// the end and the driver's wait after it), with and without a rival, in simulated seconds per
// wall-clock second; the cost of one fixed step while the man walks, split into game logic and
// physics; the road and ground queries of a step; and the build of the longest campaign course
// (noise, splines, mesh, collider).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsScene.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/Player.h"
#include "game/terrain/RouteTerrain.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr const char* kLevel = "Levels/Campaign/Level01";
// A run that has not ended by then counts as it stands; the campaign's levels take far less.
constexpr double kMaxPlaySeconds = 90;

LevelRunner::Options WithRival(bool rival) {
  LevelRunner::Options o;
  if (rival) {
    // A fixed seed puts the rival at the same drop points every run, so that runs compare.
    o.randomSeed = 1;
    o.versions.enemy = 12;
    o.enemyManName = "Default";
    o.enemyPrefab = std::make_shared<Template>(
        Template::Parse(R"({"name": "Enemy", "components": [{"type": "Enemy"}]})", "BenchEnemy"));
  }
  return o;
}

// A level runner with the autopilot on, resources found in the source tree, the log quiet.
struct Session {
  struct SourceTree {
    SourceTree() { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
  } sourceTree;
  LogCapture quiet;
  Application app;
  LevelRunner runner;
  explicit Session(LevelRunner::Options options = {}) : runner(app, std::move(options)) {
    runner.autopilot.emplace();
  }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Frames for `seconds` of simulated time.
void RunFor(Application& app, double seconds) {
  double start = Time::GameTime();
  while (Time::GameTime() - start < seconds) app.RunFrame();
}

// One play per iteration: load the level, let the autopilot walk it until it ends, then run on
// for as long as the driver waits before the next load (the clear's banner, the crash's wait).
void PlayLevel(benchmark::State& state, bool rival) {
  Session session(WithRival(rival));
  Application& app = session.app;
  LevelRunner& runner = session.runner;
  double sim = 0, wall = 0, wallAfterClear = 0, simAfterClear = 0;
  LevelRunner::StepTimes afterClear;
  int cleared = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    double start = Time::GameTime();
    runner.Load(kLevel);
    runner.RunUntilEnd(kMaxPlaySeconds);
    auto t1 = Clock::now();
    double ended = Time::GameTime();
    runner.ResetTimes();
    RunFor(app, runner.EndWait());
    auto t2 = Clock::now();
    sim += Time::GameTime() - start;
    wall += Seconds(t2 - t0);
    if (runner.GetLevel()->Cleared()) {
      ++cleared;
      wallAfterClear += Seconds(t2 - t1);
      simAfterClear += Time::GameTime() - ended;
      afterClear.steps += runner.Times().steps;
      afterClear.gameSeconds += runner.Times().gameSeconds;
      afterClear.physicsSeconds += runner.Times().physicsSeconds;
    }
  }
  double n = (double)state.iterations();
  state.counters["sim_per_wall"] = sim / wall;
  state.counters["sim_s_per_play"] = sim / n;
  state.counters["cleared_share"] = cleared / n;
  state.counters["after_clear_sim_share"] = simAfterClear / sim;
  state.counters["after_clear_wall_share"] = wallAfterClear / wall;
  if (afterClear.steps > 0) {
    state.counters["after_clear_game_us"] = afterClear.gameSeconds * 1e6 / (double)afterClear.steps;
    state.counters["after_clear_physics_us"] = afterClear.physicsSeconds * 1e6 / (double)afterClear.steps;
  }
}
void BM_Level01Autopilot(benchmark::State& state) { PlayLevel(state, false); }
void BM_Level01AutopilotWithRival(benchmark::State& state) { PlayLevel(state, true); }

// The fixed steps of Level01 while the autopilot walks the man (from one second after the load to
// the end), split into the game's part (level, men, camera) and the physics step; the rest of the
// frames (input, frame updates) per step besides.
void BM_FixedStepSplit(benchmark::State& state) {
  Session session;
  Application& app = session.app;
  LevelRunner& runner = session.runner;
  double game = 0, physics = 0, frames = 0;
  long steps = 0;
  for (auto _ : state) {
    runner.Load(kLevel);
    RunFor(app, 1);
    runner.ResetTimes();
    auto t0 = Clock::now();
    runner.RunUntilEnd(kMaxPlaySeconds);
    double wall = Seconds(Clock::now() - t0);
    const LevelRunner::StepTimes& t = runner.Times();
    steps += t.steps;
    game += t.gameSeconds;
    physics += t.physicsSeconds;
    frames += wall - t.gameSeconds - t.physicsSeconds;
  }
  double perStep = 1e6 / (double)steps;
  state.counters["game_us"] = game * perStep;
  state.counters["physics_us"] = physics * perStep;
  state.counters["frame_rest_us"] = frames * perStep;
  state.counters["steps"] = (double)steps / (double)state.iterations();
}

// The road and ground queries that run every fixed step, at the man's place two seconds into Level01.
void BM_RoadQueries(benchmark::State& state) {
  Session session;
  session.runner.Load(kLevel);
  RunFor(session.app, 2);
  Level* level = session.runner.GetLevel();
  const RouteTerrain& terrain = *level->terrain;
  Vector3 m = level->GetPlayer()->MassCenter();
  double ground = 0, nearest = 0, pose = 0;
  float sink = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    float y;
    Level::TryGetGroundY(m, y, false);
    auto t1 = Clock::now();
    float t = terrain.GetParameterizedPosition(m);
    auto t2 = Clock::now();
    Quaternion q = terrain.CalcInterpolatedPose(m, t);
    auto t3 = Clock::now();
    sink += y + t + q.w;
    ground += Seconds(t1 - t0);
    nearest += Seconds(t2 - t1);
    pose += Seconds(t3 - t2);
  }
  benchmark::DoNotOptimize(sink);
  double perCall = 1e6 / (double)state.iterations();
  state.counters["ground_y_us"] = ground * perCall;
  state.counters["find_nearest_us"] = nearest * perCall;
  state.counters["pose_us"] = pose * perCall;
}

// Noise, splines, mesh and collider of the longest campaign course.
void BM_CourseBuild(benchmark::State& state) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  auto tpl = Resources::LoadTemplate("Levels/Campaign/Level11");
  Node root{"Bench"};
  Node* node = Instantiate(*tpl, &root);
  RouteTerrain* terrain = node->GetComponentInChildren<RouteTerrain>();
  for (auto _ : state) {
    terrain->ManualStart(false);
    PhysicsScene::Default().Sync();
  }
  state.counters["vertices"] = terrain->GetMesh()->VertexCount();
}
}  // namespace

BENCHMARK(BM_Level01Autopilot)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Level01AutopilotWithRival)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FixedStepSplit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoadQueries)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_CourseBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
