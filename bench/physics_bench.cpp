// Cost of the physics layer: one fixed step (0.02 s, the scene's default 4 sub-steps) with one and
// two ten-body men lying on a course mesh of about 64,000 vertices, and rebuilding a man's
// multibody after a cut.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/TestCourse.h"
#include "engine/physics/TestRagdoll.h"

namespace {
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
  rig.scene->subSteps = (int)state.range(1);
  rig.scene->solverIterations = (int)state.range(2);
  for (auto _ : state) {
    // The controller's forces, as a walking man would give them every step.
    for (auto& m : rig.men) {
      m.hips->AddTorque({1, 0, 0});
      m.thigh[0]->AddForceAtPosition({0, 0, 5}, m.thigh[0]->AnchorWorldPosition());
    }
    rig.scene->Step(0.02f);
  }
  state.SetLabel(std::to_string(rig.scene->subSteps) + " sub-steps, " + std::to_string(rig.scene->solverIterations) +
                 " iterations");
}
// men, sub-steps, solver iterations: the chosen settings (4, 10) first, then cheaper ones.
BENCHMARK(BM_FixedStep)->Args({1, 4, 10})->Args({2, 4, 10})->Args({2, 4, 5})->Args({2, 2, 10})->Unit(benchmark::kMicrosecond)->ComputeStatistics("median", [](const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[s.size() / 2];
})->Repetitions(5)->ReportAggregatesOnly(true);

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

BENCHMARK_MAIN();
