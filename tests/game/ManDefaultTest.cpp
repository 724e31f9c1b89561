// The default walking controller on the bench: tensing and relaxing, a short walk, and going limp.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/Ground.h"
#include "support/game/ManBench.h"
#include "game/ManPart.h"

namespace {
struct ManDefaultBenchTest : ::testing::Test {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
};
}  // namespace

// The joints' friction is the limp man's: it fades out as he tenses and back in as he relaxes.
TEST_F(ManDefaultBenchTest, ForceFactorTensesAndRelaxesAtTheSetRates) {
  ManBench bench({});
  const auto& s = bench.GetMan()->settings;
  auto frictionShares = [&](float expected) {
    auto parts = bench.GetMan()->GetNode()->GetComponentsInChildren<ManPart>();
    ASSERT_EQ(parts.size(), 10u);
    for (ManPart* p : parts) EXPECT_NEAR(p->Body()->jointFrictionScale, expected, 1e-5f) << p->GetNode()->Name();
  };
  int tenseSteps = (int)std::ceil(1 / (s.tenseSpeed * ManBench::kStep) - 1e-4f);
  for (int i = 0; i < tenseSteps - 1; ++i) bench.Step(true, {});
  EXPECT_LT(bench.GetMan()->ForceFactor(), 1);
  frictionShares(1 - bench.GetMan()->ForceFactor());
  bench.Step(true, {});
  EXPECT_FLOAT_EQ(bench.GetMan()->ForceFactor(), 1);
  frictionShares(0);
  int relaxSteps = (int)std::ceil(1 / (s.relaxSpeed * ManBench::kStep) - 1e-4f);
  for (int i = 0; i < relaxSteps - 1; ++i) bench.Step(false, {});
  EXPECT_GT(bench.GetMan()->ForceFactor(), 0);
  bench.Step(false, {});
  // Fifty float steps of 0.02 leave a rounding crumb above zero; the next step clamps it away.
  EXPECT_NEAR(bench.GetMan()->ForceFactor(), 0, 1e-5f);
  bench.Step(false, {});
  EXPECT_EQ(bench.GetMan()->ForceFactor(), 0);
  frictionShares(1);
}

TEST_F(ManDefaultBenchTest, StartsLimpAndHoldsTheLeanGoalWithoutDrag) {
  ManBench bench({});
  EXPECT_EQ(bench.GetMan()->ForceFactor(), 0);
  bench.Step(true, {});
  // No drag: the hips' goal leans forward by the base angle about the road's right axis, no side lean.
  Quaternion expected = Quaternion::AngleAxis(bench.GetMan()->settings.baseTiltXAngle, Vector3::right());
  EXPECT_LT(Quaternion::Angle(bench.GetMan()->HipsGoal(), expected), 0.05f);
}

TEST_F(ManDefaultBenchTest, HeldPointerWalksForwardUpright) {
  ManBench::Options o;
  o.seed = 3;
  ManBench bench(o);
  ManBench::Report r = bench.Run(ManBench::Script::Held(), 200);
  EXPECT_FALSE(r.fell);
  EXPECT_GT(r.distanceForward, 1.5f);
  EXPECT_EQ(r.energyResets, 0);
  EXPECT_LT(r.maxBodySpeed, 20);
}

TEST_F(ManDefaultBenchTest, ReleaseGoesLimpAndCollapses) {
  ManBench::Options o;
  o.seed = 5;
  ManBench bench(o);
  ManBench::Script script{{{0, true, {}}, {2, false, {}}}};
  float relax = 1 / bench.GetMan()->settings.relaxSpeed;
  ManBench::Report r = bench.Run(script, (int)((2 + relax) / ManBench::kStep) + 1);
  EXPECT_EQ(r.forceFactor, 0);
  r = bench.Run(script, (int)(3 / ManBench::kStep));
  EXPECT_TRUE(r.fell);
  EXPECT_LT(r.maxBodySpeed, 20);
}

// Limp means at rest soon after the collapse: no limb twitching, creeping or toppling on the ground.
// How he falls differs from start to start, so every one of the tuner's eight starts must settle.
TEST_F(ManDefaultBenchTest, ReleasedManComesToRest) {
  for (int seed = 1; seed <= 8; ++seed) {
    ManBench::Options o;
    o.seed = seed;
    ManBench bench(o);
    ManBench::Script script{{{0, true, {}}, {2, false, {}}}};
    float relax = 1 / bench.GetMan()->settings.relaxSpeed;
    ManBench::Report r = bench.Run(script, (int)((2 + relax + 3) / ManBench::kStep));
    EXPECT_LT(r.kineticEnergy, 0.05f) << "start " << seed;
    EXPECT_EQ(r.energyResets, 0) << "start " << seed;
  }
}

TEST_F(ManDefaultBenchTest, BenchGroundIsDrawnAndFadesIntoTheSky) {
  // The ground's collider box draws nothing; a person watching the bench must still see the ground.
  ManBench bench({});
  Ground* ground = bench.Root()->GetComponentInChildren<Ground>();
  ASSERT_NE(ground, nullptr);
  bool drawn = false;
  for (MeshRenderer* r : ground->GetNode()->GetComponentsInChildren<MeshRenderer>())
    drawn |= r->GetMesh() && r->GetMesh()->VertexCount() > 0 && r->SharedMaterial(0);
  EXPECT_TRUE(drawn);
  RenderSettings* look = bench.Root()->GetComponentInChildren<RenderSettings>();
  ASSERT_NE(look, nullptr);
  EXPECT_TRUE(look->fog);
  EXPECT_EQ(look->fogColor, bench.GetCamera()->backgroundColor);
}

// The drag is the player's control of his pace and line: a full drag up (the screen's shorter side)
// walks clearly farther than a plain hold and a full drag down clearly less far, neither throwing
// him over; dragged half the screen sideways while walking, he is well off his line within 2 s.
TEST_F(ManDefaultBenchTest, DragUpHastensDragDownSlowsAndASideDragDodges) {
  auto walk = [](ManBench::Script script, float seconds) {
    ManBench::Options o;
    o.seed = 2;
    ManBench bench(o);
    return bench.Run(script, (int)std::lround(seconds / ManBench::kStep));
  };
  ManBench::Report plain = walk(ManBench::Script::Held(), 10);
  ManBench::Report up = walk({{{0, true, {0, 1}}}}, 10);
  ManBench::Report down = walk({{{0, true, {0, -1}}}}, 10);
  for (const ManBench::Report* r : {&plain, &up, &down}) {
    EXPECT_FALSE(r->fell);
    EXPECT_EQ(r->energyResets, 0);
  }
  EXPECT_GT(up.distanceForward, 1.2f * plain.distanceForward);
  EXPECT_LT(down.distanceForward, 0.95f * plain.distanceForward);
  EXPECT_GT(down.distanceForward, 0.3f * plain.distanceForward);

  ManBench::Report straight = walk(ManBench::Script::Held(), 5);
  for (float side : {-0.5f, 0.5f}) {
    ManBench::Report dodged = walk({{{0, true, {}}, {3, true, {side, 0}}}}, 5);
    EXPECT_FALSE(dodged.fell) << side;
    EXPECT_GT((dodged.distanceRight - straight.distanceRight) * (side < 0 ? -1 : 1), 0.7f) << side;
  }
}
