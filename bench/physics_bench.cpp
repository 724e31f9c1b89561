// Cost of the physics layer: one fixed step (0.02 s, the scene's default 4 sub-steps) with one and
// two ten-body men lying on a course mesh of about 64,000 vertices, and rebuilding a man's
// multibody after a cut. BM_FixedStep is the awake cost (sleeping off, the men pushed every step
// as a controller would): the honest price of their contacts. BM_SettledStep is the same scene with
// sleeping on and limp men (zero forces every step), once they have come to rest.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Node.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/PhysicsScene.h"
#include "support/engine/physics/TestCourse.h"
#include "support/engine/physics/TestRagdoll.h"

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
  rig.scene->sleepEnabled = false;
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
    rig.scene->Step(0.02f);
  };
  for (int i = 0; i < 500; ++i) limp();
  int asleep = 0;
  for (auto& m : rig.men) asleep += m.hips->GetArticulation()->Asleep() ? 1 : 0;
  for (auto _ : state) limp();
  state.SetLabel("settled (sleep on): " + std::to_string(asleep) + " of " + std::to_string(rig.men.size()) +
                 " men asleep");
}
BENCHMARK(BM_SettledStep)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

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
