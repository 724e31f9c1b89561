// Headless play of the first level under the autopilot (simulated seconds per wall-clock second,
// with and without a rival), the cost of one fixed step split into physics and game logic, and the
// build of a course (noise, splines, mesh, collider).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsScene.h"
#include "framework/PhysicCameraController.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/terrain/RouteTerrain.h"

namespace {
using Clock = std::chrono::steady_clock;

LevelRunner::Options WithRival(bool rival) {
  LevelRunner::Options o;
  if (rival) {
    // A fixed seed puts the rival at the same drop points every run, so that runs compare.
    o.randomSeed = 1;
    o.enemyVersion = 12;
    o.enemyManName = "Default";
    o.enemyPrefab = std::make_shared<Template>(
        Template::Parse(R"({"name": "Enemy", "components": [{"type": "Enemy"}]})", "BenchEnemy"));
  }
  return o;
}

// Plays Levels/Campaign/Level01 for 20 simulated seconds per iteration; reports real-time factor.
void PlayLevel(benchmark::State& state, bool rival) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  LogCapture quiet;
  Application app;
  LevelRunner runner(app, WithRival(rival));
  runner.autopilot.emplace();
  double sim = 0, wall = 0;
  for (auto _ : state) {
    runner.Load("Levels/Campaign/Level01");
    auto t0 = Clock::now();
    double start = Time::GameTime();
    runner.RunUntilEnd(20, 20);
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    sim += Time::GameTime() - start;
  }
  state.counters["sim_per_wall"] = sim / wall;
}
void BM_Level01Autopilot(benchmark::State& state) { PlayLevel(state, false); }
void BM_Level01AutopilotWithRival(benchmark::State& state) { PlayLevel(state, true); }

// One fixed step of Level01 as the driver runs it, split into the game's part and the physics.
void BM_FixedStepSplit(benchmark::State& state) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  LogCapture quiet;
  Application app;
  LevelRunner runner(app, {});
  runner.autopilot.emplace();
  runner.Load("Levels/Campaign/Level01");
  runner.RunUntilEnd(2);
  Level* level = runner.GetLevel();
  double game = 0, physics = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    level->ManualFixedUpdate(0.02f, runner.Pointer(), 0.5f);
    runner.Camera().UpdateCamera(0.02f);
    runner.Rig().ManualFixedUpdate(0.02f);
    auto t1 = Clock::now();
    PhysicsScene::Default().Step(0.02f);
    auto t2 = Clock::now();
    game += std::chrono::duration<double, std::micro>(t1 - t0).count();
    physics += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["game_us"] = game / state.iterations();
  state.counters["physics_us"] = physics / state.iterations();
}

// Noise, splines, mesh and collider of the longest campaign course.
void BM_CourseBuild(benchmark::State& state) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  auto tpl = Resources::LoadTemplate("Levels/Campaign/Level10");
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

BENCHMARK(BM_Level01Autopilot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Level01AutopilotWithRival)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FixedStepSplit)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_CourseBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
