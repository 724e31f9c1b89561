// Cost of the physics layer: one fixed step (0.02 s, 4 sub-steps, twice the scene's default) with
// one and two ten-body men lying on a course mesh of about 64,000 vertices, two men walking side by
// side on the man's bench, and rebuilding a man's multibody after a cut. BM_FixedStep is the awake
// cost (sleeping off, the men pushed every step as a controller would): the honest price of their
// contacts. BM_SettledStep is the same scene with sleeping on and limp men (zero forces every
// step), once they have come to rest. BM_WalkingStep times the physics step alone (the men's
// controllers run outside the timed part). BM_HullSupport is the support query of a 40-point hull
// (an obstacle piece's size), Bullet's own loop (0) against the engine's hull shape (1), through
// the non-virtual query the convex tests call.
//
// Every stepping bench counts the heap allocations made inside PhysicsScene::Step: "new/step" by
// operator new, "bullet/step" by Bullet's own allocator (see common/AllocationCount.h). A scene in
// a steady state should make none of its own; what the receivers allocate while the reports go out
// counts too.
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "common/AllocationCount.h"

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/HullShape.h"
#include "engine/physics/PhysicsScene.h"
#include "game/men/ManDefault.h"
#include "support/engine/physics/TestCourse.h"
#include "support/engine/physics/TestRagdoll.h"
#include "support/game/ManBench.h"

namespace {
// Allocations made by one call, and its wall time.
struct StepMeter {
  long long news = 0, bullets = 0, steps = 0;
  template <class F>
  double Measure(F&& step) {
    long long n0 = AllocationCount::News(), b0 = AllocationCount::Bullets();
    auto t0 = std::chrono::steady_clock::now();
    step();
    auto t1 = std::chrono::steady_clock::now();
    news += AllocationCount::News() - n0;
    bullets += AllocationCount::Bullets() - b0;
    ++steps;
    return std::chrono::duration<double>(t1 - t0).count();
  }
  void Report(benchmark::State& state) const {
    double n = steps > 0 ? (double)steps : 1.0;
    state.counters["new/step"] = (double)news / n;
    state.counters["bullet/step"] = (double)bullets / n;
  }
};

struct Rig {
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  std::vector<TestRagdoll> men;
  explicit Rig(int count) {
    TestCourse::Build(root.get(), 252, 252, 0.5f, 0.15f);  // 253 × 253 = 64,009 vertices
    for (int i = 0; i < count; ++i)
      men.push_back(TestRagdoll::Build(root.get(), {1.5f * i, 1.5f, 0}, Quaternion::Euler(90, 0, 0)));
    // Let them fall and come to lie on the course.
    for (int i = 0; i < 150; ++i) scene->Step(0.02f);
  }
};

void BM_FixedStep(benchmark::State& state) {
  Rig rig((int)state.range(0));
  rig.scene->sleepEnabled = false;
  rig.scene->subSteps = (int)state.range(1);
  rig.scene->solverIterations = (int)state.range(2);
  auto push = [&] {
    // The controller's forces, as a walking man would give them every step.
    for (auto& m : rig.men) {
      m.hips->AddTorque({1, 0, 0});
      m.thigh[0]->AddForceAtPosition({0, 0, 5}, m.thigh[0]->AnchorWorldPosition());
    }
  };
  for (int i = 0; i < 50; ++i) {
    push();
    rig.scene->Step(0.02f);
  }
  StepMeter meter;
  for (auto _ : state) {
    push();
    meter.Measure([&] { rig.scene->Step(0.02f); });
  }
  meter.Report(state);
  state.SetLabel("awake (sleep off): " + std::to_string(rig.scene->subSteps) + " sub-steps, " +
                 std::to_string(rig.scene->solverIterations) + " iterations");
}
// men, sub-steps, solver iterations: the chosen settings (4, 10) first, then cheaper ones.
BENCHMARK(BM_FixedStep)->Args({1, 4, 10})->Args({2, 4, 10})->Args({2, 4, 5})->Args({2, 3, 10})->Args({2, 2, 10})->Unit(benchmark::kMicrosecond);

void BM_SettledStep(benchmark::State& state) {
  Rig rig((int)state.range(0));
  rig.scene->sleepEnabled = true;
  auto limp = [&] {
    // What a limp controller gives: zero forces, which must not keep the men awake.
    for (auto& m : rig.men) {
      m.hips->AddTorque(Vector3::zero());
      m.thigh[0]->AddForceAtPosition(Vector3::zero(), m.thigh[0]->AnchorWorldPosition());
    }
  };
  for (int i = 0; i < 500; ++i) {
    limp();
    rig.scene->Step(0.02f);
  }
  int asleep = 0;
  for (auto& m : rig.men) asleep += m.hips->GetArticulation()->Asleep() ? 1 : 0;
  StepMeter meter;
  for (auto _ : state) {
    limp();
    meter.Measure([&] { rig.scene->Step(0.02f); });
  }
  meter.Report(state);
  state.SetLabel("settled (sleep on): " + std::to_string(asleep) + " of " + std::to_string(rig.men.size()) +
                 " men asleep");
}
BENCHMARK(BM_SettledStep)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Two default men on the man's bench, side by side, walking with the pointer held; their feet
// report contacts to the men every step.
void BM_WalkingStep(benchmark::State& state) {
  Resources::SetBuildSourceDir(TW_SOURCE_DIR);
  ManBench bench(ManBench::Options{});
  std::vector<ManDefault*> men{bench.GetMan()};
  Node* second = Instantiate(*Man::Load("Default"), bench.Root());
  second->localPosition = Vector3(2.5f, 0.01f, 0);
  men.push_back(second->GetComponent<ManDefault>());
  men.back()->ManualStart(&bench, nullptr, std::nullopt);
  PhysicsScene& scene = PhysicsScene::Of(bench.Root());
  Quaternion ground = bench.GroundPose();
  auto drive = [&] {
    for (ManDefault* m : men) {
      Vector3 hips = m->CenterPosition();
      Vector3 road(hips.x, 0, hips.z);
      m->ManualFixedUpdate(ManBench::kStep, true, 0, 0, ground, road, -1e9f);
    }
  };
  // Into the stride first.
  for (int i = 0; i < 200; ++i) {
    drive();
    scene.Step(ManBench::kStep);
  }
  StepMeter meter;
  for (auto _ : state) {
    drive();
    state.SetIterationTime(meter.Measure([&] { scene.Step(ManBench::kStep); }));
  }
  meter.Report(state);
  float forward = 0;
  for (ManDefault* m : men) forward += m->CenterPosition().z;
  state.SetLabel("two men walking, mean z " + std::to_string(forward / (float)men.size()) + " m");
}
BENCHMARK(BM_WalkingStep)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_RebuildAfterCut(benchmark::State& state) {
  Rig rig(1);
  TestRagdoll& m = rig.men[0];
  bool cut = false;
  for (auto _ : state) {
    // Alternately cut the forearm off and put it back: each is one structural change.
    if (!cut)
      m.forearm[0]->GetNode()->SetParent(rig.root.get(), true);
    else
      m.forearm[0]->GetNode()->SetParent(m.upperArm[0]->GetNode(), true);
    cut = !cut;
    rig.scene->Sync();
    m.forearm[0]->GetNode()->SetActive(false);
    m.forearm[0]->GetNode()->SetActive(true);
    rig.scene->Sync();
  }
  state.SetLabel("two rebuilds per iteration (the man and the piece)");
}
BENCHMARK(BM_RebuildAfterCut)->Unit(benchmark::kMicrosecond);

void BM_UtilityCut(benchmark::State& state) {
  Rig rig(1);
  TestRagdoll& m = rig.men[0];
  bool cut = false;
  for (auto _ : state) {
    if (!cut)
      ArticulationBodyUtility::Cut(m.hips, m.upperArm[0], rig.root.get());
    else
      m.upperArm[0]->GetNode()->SetParent(m.root, true);
    cut = !cut;
    rig.scene->Sync();
  }
}
BENCHMARK(BM_UtilityCut)->Unit(benchmark::kMicrosecond);
}  // namespace

namespace {
void BM_HullSupport(benchmark::State& state) {
  std::mt19937 random(5);
  std::normal_distribution<float> n;
  std::unique_ptr<btConvexHullShape> hull;
  if (state.range(0) == 0) {
    hull = std::make_unique<btConvexHullShape>();
  } else {
    hull = std::make_unique<HullShape>();
  }
  for (int i = 0; i < 40; ++i) hull->addPoint(btVector3(n(random), n(random), n(random)).normalized() * 0.45f, false);
  if (auto* ours = dynamic_cast<HullShape*>(hull.get())) ours->Prepare();
  hull->recalcLocalAabb();
  std::vector<btVector3> directions;
  for (int i = 0; i < 256; ++i) directions.emplace_back(n(random), n(random), n(random));
  size_t k = 0;
  btVector3 sum(0, 0, 0);
  for (auto _ : state) {
    sum += hull->localGetSupportVertexWithoutMarginNonVirtual(directions[k++ & 255]);
  }
  benchmark::DoNotOptimize(sum);
}
}  // namespace
BENCHMARK(BM_HullSupport)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
