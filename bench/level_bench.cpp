// Headless play of the first level under the autopilot as a player's run goes (from the load to
// the end and the driver's wait after it), with and without a rival, in simulated seconds per
// wall-clock second; the cost of one fixed step while the man walks, split into game logic and
// physics; the road and ground queries of a step; and the build of the longest campaign course
// (noise, splines, mesh, collider). A busy level (the rival forced on, an obstacle generator at its
// capacity, blades cutting men and obstacles) in simulated seconds per wall-clock second, with its
// cuts, the bodies alive and the heap allocations per step; and one cut in that level split into
// the plane cut, the rest of the cut's set-up, the articulation rebuild and the mesh upload.
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/AllocationCount.h"
#include "common/BusyLevel.h"
#include "common/PairCosts.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/physics/HullCourseAlgorithm.h"
#include "engine/physics/HullShape.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "framework/PhysicCameraController.h"
#include "game/CutHelper.h"
#include "game/Enemy.h"
#include "game/Level.h"
#include "game/LevelRunner.h"
#include "game/ManPart.h"
#include "game/Player.h"
#include "game/hazards/DynamicObstacle.h"
#include "game/hazards/DynamicObstacleGenerator.h"
#include "game/men/Man.h"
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

// The root of what a cut took off a man (a cut-off piece whose parent is no body part).
bool IsCutOffRoot(const ManPart* p) { return p->CutLevel() > 0 && !p->GetNode()->Parent()->GetComponent<ManPart>(); }

// What a busy level holds after a frame: its bodies that can be cut, in tree order, and the
// physics' count of bodies, colliders and receivers made or destroyed. Two frames with the same
// census had no spawn, cut (or cut that missed), rival or load between them (the count also tells
// an obstacle spawned where a culled one's memory was).
struct Census {
  const Level* level = nullptr;
  uint64_t physicsChanges = 0;
  std::vector<const Component*> bodies;
  int obstacles = 0;
  // Cut-off pieces of the men (each the root of what a cut took off).
  int manPieces = 0;
  // Cuts tried, those that missed (the plane passed beside the model) included.
  int cutAttempts = 0;

  static Census Take(const Level* level) {
    Census c;
    c.level = level;
    c.physicsChanges = PhysicsPending::Get().generation;
    if (!level) return c;
    for (const ManPart* p : level->GetNode()->GetComponentsInChildren<ManPart>()) {
      c.bodies.push_back(p);
      c.cutAttempts += p->CutCount();
      if (IsCutOffRoot(p)) ++c.manPieces;
    }
    for (const DynamicObstacle* o : level->GetNode()->GetComponentsInChildren<DynamicObstacle>()) {
      c.bodies.push_back(o);
      c.cutAttempts += o->CutCount();
      ++c.obstacles;
    }
    return c;
  }
  bool Same(const Census& o) const {
    return level == o.level && physicsChanges == o.physicsChanges && bodies == o.bodies && cutAttempts == o.cutAttempts;
  }
  bool Had(const Component* c) const { return std::find(bodies.begin(), bodies.end(), c) != bodies.end(); }
};

// Heap allocations over a run of frames (ours by operator new, Bullet's by its own allocator), and
// the fixed steps they held.
struct AllocationTally {
  long long news = 0, bullets = 0;
  long steps = 0;
  void Report(benchmark::State& state, const std::string& name) const {
    double n = steps > 0 ? (double)steps : 1.0;
    state.counters["new_per_" + name + "_step"] = (double)news / n;
    state.counters["bullet_per_" + name + "_step"] = (double)bullets / n;
  }
};
// Frames the census must have stayed the same for a frame to count as steady: the physics takes a
// change up at its next step, which may fall in the next frame.
constexpr int kSteadyFrames = 2;

constexpr double kBusySeconds = 40;

// The busy level played for kBusySeconds of simulated time per iteration, the level loaded again
// after each end (a death or a clear) once the driver's wait is over, as the game does. The wall
// time counts the loads and the frames; the census after every frame finds the cuts and spawns.
// A frame counts as steady once the census has not changed for kSteadyFrames frames. With the
// argument 1 the level's scene uses Bullet's own convex-concave contact generation instead of the
// engine's (which leaves out the triangles out of a hull's reach), for the ratio of the two; with 2
// the narrow phase is timed pair by pair and split by the kinds of bodies meeting (which slows it).
void BM_BusyLevel(benchmark::State& state) {
  Session session(WithRival(true));
  Application& app = session.app;
  LevelRunner& runner = session.runner;
  auto* dispatcher = static_cast<btCollisionDispatcher*>(PhysicsScene::Default().World()->getDispatcher());
  btConvexConcaveCollisionAlgorithm::CreateFunc bulletsOwn;
  btConvexConcaveCollisionAlgorithm::SwappedCreateFunc bulletsOwnSwapped;
  if (state.range(0) == 1) {
    dispatcher->registerCollisionCreateFunc(HullShape::kShapeType, TRIANGLE_MESH_SHAPE_PROXYTYPE, &bulletsOwn);
    dispatcher->registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, HullShape::kShapeType, &bulletsOwnSwapped);
  }
  std::unique_ptr<PairCosts> pairCosts;
  if (state.range(0) == 2) pairCosts = std::make_unique<PairCosts>(PhysicsScene::Default());
  const Template busy = BusyLevel::Build();
  double sim = 0, wall = 0, obstacleSum = 0, manPieceSum = 0;
  long frames = 0, loads = 0, partCuts = 0, obstacleCuts = 0, spawns = 0;
  int obstacleMax = 0, bodiesMax = 0, objectsMax = 0;
  AllocationTally steady, changing;
  // TW_ALLOC_TRACE=1 prints where the steady frames' allocations come from.
  const bool trace = std::getenv("TW_ALLOC_TRACE") != nullptr;
  AllocationCount::Trace(trace);
  // The stacks kept so far: those of steady frames only (loads and censuses between frames go).
  long kept = AllocationCount::TraceMark();
  auto timedLoad = [&] {
    auto t0 = Clock::now();
    runner.Load(busy);
    wall += Seconds(Clock::now() - t0);
    ++loads;
  };
  for (auto _ : state) {
    double start = Time::GameTime();
    timedLoad();
    Census last;
    int calm = 0;
    double endedAt = -1;
    while (Time::GameTime() - start < kBusySeconds) {
      Level* level = runner.GetLevel();
      if (endedAt < 0 && level && level->End()) endedAt = Time::GameTime();
      if (endedAt >= 0 && Time::GameTime() - endedAt >= runner.EndWait()) {
        timedLoad();
        endedAt = -1;
      }
      AllocationCount::Rewind(kept);
      long long n0 = AllocationCount::News(), b0 = AllocationCount::Bullets();
      long s0 = runner.Times().steps;
      auto t0 = Clock::now();
      app.RunFrame();
      wall += Seconds(Clock::now() - t0);
      long frameEnd = AllocationCount::TraceMark();
      long long news = AllocationCount::News() - n0, bullets = AllocationCount::Bullets() - b0;
      long steps = runner.Times().steps - s0;

      Census now = Census::Take(runner.GetLevel());
      if (now.level == last.level) {
        for (const Component* c : now.bodies) {
          if (last.Had(c)) continue;
          if (auto* p = dynamic_cast<const ManPart*>(c)) {
            if (IsCutOffRoot(p)) ++partCuts;
          } else if (static_cast<const DynamicObstacle*>(c)->CutLevel() > 0) {
            ++obstacleCuts;
          } else {
            ++spawns;
          }
        }
      }
      calm = now.Same(last) ? calm + 1 : 0;
      AllocationTally& tally = calm >= kSteadyFrames ? steady : changing;
      // Only the frame's own stacks, and only in a steady frame (the census allocates too).
      if (&tally == &steady) kept = frameEnd;
      AllocationCount::Rewind(kept);
      tally.news += news;
      tally.bullets += bullets;
      tally.steps += steps;
      ++frames;
      obstacleSum += now.obstacles;
      manPieceSum += now.manPieces;
      obstacleMax = std::max(obstacleMax, now.obstacles);
      bodiesMax = std::max(bodiesMax, (int)now.bodies.size());
      objectsMax = std::max(objectsMax, PhysicsScene::Default().World()->getNumCollisionObjects());
      last = std::move(now);
    }
    sim += Time::GameTime() - start;
  }
  AllocationCount::Trace(false);
  double n = (double)state.iterations();
  state.counters["sim_per_wall"] = sim / wall;
  state.counters["loads_per_run"] = (double)loads / n;
  state.counters["part_cuts_per_run"] = (double)partCuts / n;
  state.counters["obstacle_cuts_per_run"] = (double)obstacleCuts / n;
  state.counters["spawns_per_run"] = (double)spawns / n;
  state.counters["obstacles_mean"] = obstacleSum / (double)frames;
  state.counters["obstacles_max"] = obstacleMax;
  state.counters["man_pieces_mean"] = manPieceSum / (double)frames;
  state.counters["bodies_max"] = bodiesMax;
  state.counters["collision_objects_max"] = objectsMax;
  const LevelRunner::StepTimes& t = runner.Times();
  state.counters["game_us_per_step"] = t.gameSeconds * 1e6 / (double)t.steps;
  state.counters["physics_us_per_step"] = t.physicsSeconds * 1e6 / (double)t.steps;
  state.counters["steady_step_share"] = (double)steady.steps / (double)(steady.steps + changing.steps);
  steady.Report(state, "steady");
  changing.Report(state, "changing");
  if (trace) {
    AllocationCount::PrintTraces(stderr);
    AllocationCount::Rewind(0);
  }
  if (pairCosts) pairCosts->Report(state, t.steps);
  // Pairs made meanwhile keep Bullet's algorithm objects, which need no create function to go.
  HullCourseAlgorithm::Register(*dispatcher);
}

// A hidden GL window and renderer for the mesh uploads, when SDL can give one (SDL_VIDEODRIVER=
// offscreen without a display); the headless game draws nothing and so uploads nothing.
struct Gpu {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  Gpu() {
    Window::Options o;
    o.hidden = true;
    o.vsync = false;
    o.resizable = false;
    window = Window::Create(540, 960, "level_bench", o);
    if (window) renderer = Renderer::Create(*window);
  }
  // Wall seconds of drawing these meshes alone through the runner's camera into one pixel (so that
  // the draw costs next to nothing beside the uploads), waited out on the GPU.
  double Draw(LevelRunner& runner, const std::vector<Mesh*>& meshes) {
    Node scratch{"Uploads"};
    for (Mesh* m : meshes) scratch.AddChild("Mesh")->AddComponent<MeshRenderer>()->SetMesh(m);
    auto t0 = Clock::now();
    renderer->Render(&scratch, runner.Rig().camera, 1, 1);
    std::vector<uint8_t> pixel;
    Renderer::ReadPixels(1, 1, pixel);
    return Seconds(Clock::now() - t0);
  }
  // A draw of the changed meshes (which uploads them) against a draw of the same with nothing to
  // upload, each the fastest of kRepeats (the meshes' vertices set again before each upload), so
  // that the figure stands above the timer's and the driver's noise.
  double Upload(LevelRunner& runner, const std::vector<Mesh*>& meshes, long& uploads) {
    constexpr int kRepeats = 10;
    double withUpload = 1e9, without = 1e9;
    for (int i = 0; i < kRepeats; ++i) {
      if (i > 0)
        for (Mesh* m : meshes) m->SetVertices(m->Vertices());
      withUpload = std::min(withUpload, Draw(runner, meshes));
      if (i == 0) uploads += renderer->LastStats().meshUploads;
      without = std::min(without, Draw(runner, meshes));
    }
    return withUpload - without;
  }
};

// Sums of the phases of the cuts made.
struct CutPhases {
  long cuts = 0, uploads = 0;
  double cut = 0, planeCut = 0, rebuild = 0, upload = 0;
  void Report(benchmark::State& state, const std::string& prefix, bool rebuilds, bool gpu) const {
    if (cuts == 0) return;
    double perCut = 1e6 / (double)cuts;
    state.counters[prefix + "cut_us"] = cut * perCut;
    state.counters[prefix + "plane_cut_us"] = planeCut * perCut;
    if (rebuilds) state.counters[prefix + "rebuild_us"] = rebuild * perCut;
    state.counters[prefix + "set_up_us"] = (cut - planeCut - rebuild) * perCut;
    if (!gpu) return;
    state.counters[prefix + "upload_us"] = upload * perCut;
    state.counters[prefix + "uploads"] = (double)uploads / (double)cuts;
  }
};

// Times one cut as play makes it: the whole cut (the plane cut, the clone, the meshes and colliders
// of both pieces, the mass, and the physics rebuild its body calls set off); beside it the plane
// cut of the model alone (made once more on its own, the pieces thrown away; the cap's primitive
// list does not change the work) and, when `markRebuild` marks the rebuilt articulations, the same
// rebuild once more; the rest is the set-up. Then the upload of both pieces' meshes.
template <class Meshes, class CutModel, class Cut, class MarkRebuild>
void TimeCut(CutPhases& phases, Gpu& gpu, LevelRunner& runner, Meshes&& meshes, CutModel&& cutModel, Cut&& cut,
             MarkRebuild&& markRebuild) {
  // The mesh is on the GPU before the cut, as in play.
  if (gpu.renderer) gpu.Draw(runner, meshes());
  auto t0 = Clock::now();
  cutModel();
  auto t1 = Clock::now();
  if (!cut()) return;
  auto t2 = Clock::now();
  double rebuild = 0;
  if (markRebuild()) {
    auto t3 = Clock::now();
    PhysicsScene::Default().Sync();
    rebuild = Seconds(Clock::now() - t3);
  }
  ++phases.cuts;
  phases.planeCut += Seconds(t1 - t0);
  phases.cut += Seconds(t2 - t1);
  phases.rebuild += rebuild;
  if (gpu.renderer) phases.upload += gpu.Upload(runner, meshes(), phases.uploads);
}

// The last child of `node` carrying a T: where a cut puts its clone.
template <class T>
T* LastChildWith(const Node* node) {
  for (int i = node->ChildCount() - 1; i >= 0; --i)
    if (T* t = node->Child(i)->GetComponent<T>()) return t;
  return nullptr;
}

// One cut of a body part of the player's man and one of an obstacle, a second into the busy level
// (the man walking, the rival dropped in, obstacles falling): each iteration loads the level
// afresh and cuts the next of the man's ten parts across its long axis through its centre of mass,
// and the first whole obstacle through its centre.
void BM_CutInPlay(benchmark::State& state) {
  Session session(WithRival(true));
  LevelRunner& runner = session.runner;
  const Template busy = BusyLevel::Build();
  Gpu gpu;
  CutPhases parts, obstacles;
  long index = 0;
  for (auto _ : state) {
    runner.Load(busy);
    RunFor(session.app, 1);
    Level* level = runner.GetLevel();
    Man* man = level->GetPlayer()->GetMan();
    std::vector<ManPart*> all = man->GetNode()->GetComponentsInChildren<ManPart>();
    ManPart* part = all[(size_t)(index++ % (long)all.size())];
    const Node& partMesh = *part->meshRenderer->GetNode();
    Plane partPlane = Plane::FromNormalAndPoint(partMesh.Up(), part->Body()->WorldCenterOfMass());
    ManPart* partClone = nullptr;
    TimeCut(
        parts, gpu, runner,
        [&] {
          std::vector<Mesh*> meshes{part->meshRenderer->GetMesh()};
          if (partClone) meshes.push_back(partClone->meshRenderer->GetMesh());
          return meshes;
        },
        [&] {
          benchmark::DoNotOptimize(CutHelper::CutModel(*part->GetModel(), part->GetNode()->Name(), partMesh,
                                                       partPlane, part->onPlaneTorrelance, 0, part->cutFaceUv));
        },
        [&] { return part->Cut(partPlane, false); },
        [&] {
          partClone = LastChildWith<ManPart>(man->GetNode());
          part->Body()->MarkChanged();
          if (partClone) partClone->Body()->MarkChanged();
          return true;
        });

    DynamicObstacle* obstacle = nullptr;
    for (DynamicObstacle* o : level->GetNode()->GetComponentsInChildren<DynamicObstacle>())
      if (o->CutLevel() == 0 && o->CutCount() == 0 && o->GetModel()) obstacle = o;
    if (!obstacle) continue;
    const Node& obstacleMesh = *obstacle->meshRenderer->GetNode();
    Plane obstaclePlane =
        Plane::FromNormalAndPoint(Vector3(1, 0.3f, 0.2f).Normalized(), obstacle->body->WorldCenterOfMass());
    TimeCut(
        obstacles, gpu, runner,
        [&] {
          std::vector<Mesh*> meshes{obstacle->meshRenderer->GetMesh()};
          if (obstacle->CutCount() > 0)
            if (auto* clone = LastChildWith<DynamicObstacle>(obstacle->Generator()->GetNode()))
              meshes.push_back(clone->meshRenderer->GetMesh());
          return meshes;
        },
        [&] {
          benchmark::DoNotOptimize(CutHelper::CutModel(*obstacle->GetModel(), obstacle->GetNode()->Name(),
                                                       obstacleMesh, obstaclePlane, 0, 0, {0.5f, 0.5f}));
        },
        [&] { return obstacle->Cut(obstaclePlane); }, [] { return false; });
  }
  parts.Report(state, "part_", true, gpu.renderer != nullptr);
  obstacles.Report(state, "obstacle_", false, gpu.renderer != nullptr);
  if (!gpu.renderer) state.SetLabel("no GL context: uploads not measured (run with SDL_VIDEODRIVER=offscreen)");
}
}  // namespace

BENCHMARK(BM_Level01Autopilot)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Level01AutopilotWithRival)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FixedStepSplit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RoadQueries)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_CourseBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyLevel)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_CutInPlay)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
