// Blades against a man on the bench: a sweeping blade cuts a limb into two capped bodies, a cut
// through a thigh kills with the blade's cause, an arm breaks off and the man walks on, and a blade's
// trigger cuts what passes through it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Resources.h"
#include "engine/physics/ArticulationBody.h"
#include "game/ManPart.h"
#include "game/Player.h"
#include "game/hazards/Blade.h"
#include "support/game/ManBench.h"
#include "support/game/hazards/BladeRig.h"

namespace {

// A plate lying flat (thin along y) with its edge along z: it cuts an upright limb across.
Quaternion FlatEdgeAlongZ() { return Quaternion::AngleAxis(90, Vector3::right()); }
// The same plate turned so that its edge lies along x, across the man's walk.
Quaternion FlatEdgeAlongX() { return Quaternion::AngleAxis(90, Vector3::up()) * FlatEdgeAlongZ(); }

struct BladeTest : ::testing::Test {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }

  // The piece a cut put directly under the man's node that came from `name` (none before a cut).
  static ManPart* CutOffPiece(ManDefault* man, const std::string& name) {
    Node* manNode = man->GetNode();
    for (int i = 0; i < manNode->ChildCount(); ++i)
      if (auto* p = manNode->Child(i)->GetComponent<ManPart>(); p && p->GetNode()->Name() == name && p->CutLevel() > 0)
        return p;
    return nullptr;
  }

  // Sweeps the blade by `step` per physics step for `steps` steps, right through and past `part`;
  // the man holds still (limp) or walks. True when the part was cut on the way.
  static bool SweepThrough(ManBench& bench, BladeRig& rig, ManPart* part, Vector3 step, bool pointerDown,
                           int steps = 25) {
    for (int i = 0; i < steps; ++i) {
      rig.Move(step);
      bench.Step(pointerDown, {});
    }
    return part->CutCount() > 0;
  }
  // A narrow blade that comes at the upper arm from the front along -z at 2 m/s, just outside the
  // torso, so that it meets the arm only.
  static BladeRig ArmBlade(ManBench& bench, ManPart* arm) {
    Vector3 c = arm->Body()->WorldCenterOfMass();
    return BladeRig(bench.Root(), c + Vector3(-0.06f, 0, 0.4f), FlatEdgeAlongX(), {0.3f, 0.1f, 0.02f});
  }

};

}  // namespace

TEST_F(BladeTest, SweepCutsAnArmIntoTwoCappedBodiesWhoseVolumesAddUp) {
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  ManPart* arm = man->upperArmL;
  Node* meshNode = arm->meshRenderer->GetNode();
  float det = meshNode->LocalToWorldMatrix().Determinant();
  float volumeBefore = arm->GetModel()->CalcVolume() * det;
  float massBefore = arm->Body()->Mass();
  BladeRig rig = ArmBlade(bench, arm);
  ASSERT_TRUE(SweepThrough(bench, rig, arm, {0, 0, -0.04f}, false));

  ManPart* piece = CutOffPiece(man, "upperArmL");
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(arm->GetModel()->IsClosed(true));
  EXPECT_TRUE(piece->GetModel()->IsClosed(true));
  float pieceDet = piece->meshRenderer->GetNode()->LocalToWorldMatrix().Determinant();
  float volumeAfter = arm->GetModel()->CalcVolume() * det + piece->GetModel()->CalcVolume() * pieceDet;
  EXPECT_NEAR(volumeAfter, volumeBefore, volumeBefore * 0.01f);
  EXPECT_NEAR(arm->Body()->Mass() + piece->Body()->Mass(), massBefore, 1e-4f);
  // Both pieces draw their caps with the cut-face material in a sub-mesh of their own.
  for (ManPart* p : {arm, piece}) {
    const auto& materials = p->meshRenderer->SharedMaterials();
    ASSERT_EQ(materials.size(), 2u);
    ASSERT_EQ(p->meshRenderer->GetMesh()->SubMeshCount(), 2);
    EXPECT_EQ(materials.back()->name, "ManCut");
  }
  EXPECT_TRUE(man->Alive());
}

TEST_F(BladeTest, CutArmFallsOffAndTheManWalksOn) {
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  // Tense first, so that he is walking when the blade comes.
  for (int i = 0; i < 25; ++i) bench.Step(true, {});
  ManPart* arm = man->upperArmL;
  BladeRig rig = ArmBlade(bench, arm);
  ASSERT_TRUE(SweepThrough(bench, rig, arm, {0, 0, -0.04f}, true));
  EXPECT_TRUE(man->Alive());
  ManPart* piece = CutOffPiece(man, "upperArmL");
  ASSERT_NE(piece, nullptr);
  Node::Destroy(rig.GetNode());

  float startZ = man->CenterPosition().z;
  float maxPieceSpeed = 0;
  for (int i = 0; i < 150; ++i) {
    bench.Step(true, {});
    maxPieceSpeed = std::fmax(maxPieceSpeed, piece->Body()->Velocity().Magnitude());
  }
  EXPECT_TRUE(man->Alive());
  EXPECT_FALSE(bench.CurrentReport().fell);
  EXPECT_GT(man->CenterPosition().z - startZ, 1.0f);
  // The arm piece fell to the ground without being flung, and lies there.
  EXPECT_LT(maxPieceSpeed, 10);
  EXPECT_LT(piece->Body()->WorldCenterOfMass().y, 0.3f);
  EXPECT_GT(piece->Body()->WorldCenterOfMass().y, -0.05f);
}

TEST_F(BladeTest, BladeThroughAThighKillsWithTheBladesCause) {
  struct Case {
    const char* name;
    bool playersBlade;
    Man::CauseOfDeath cause;
  } cases[] = {{"course blade", false, Man::CauseOfDeath::OtherBlade},
               {"player's blade", true, Man::CauseOfDeath::MyBlade}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManBench bench({});
    ManDefault* man = bench.GetMan();
    Node* holder = bench.Root();
    if (c.playersBlade) {
      holder = bench.Root()->AddChild("PlayerGear");
      holder->AddComponent<Player>();
    }
    ManPart* thigh = man->thighL;
    BladeRig rig(holder, thigh->Body()->WorldCenterOfMass() + Vector3(-0.35f, 0, 0), FlatEdgeAlongZ());
    ASSERT_TRUE(SweepThrough(bench, rig, thigh, {0.04f, 0, 0}, false));
    ASSERT_NE(CutOffPiece(man, "thighL"), nullptr);
    EXPECT_FALSE(man->Alive());
    EXPECT_EQ(man->Cause(), c.cause);
    EXPECT_TRUE(man->Crashed());
  }
}

TEST_F(BladeTest, WalkingThroughABladesTriggerCutsWithoutOwnerBlame) {
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  for (int i = 0; i < 25; ++i) bench.Step(true, {});
  // The player's blade, but a trigger cut blames no one: OtherBlade.
  Node* gear = bench.Root()->AddChild("PlayerGear");
  gear->AddComponent<Player>();
  Vector3 c = man->thighL->Body()->WorldCenterOfMass();
  BladeRig rig(gear, {man->CenterPosition().x, c.y, c.z + 0.5f}, FlatEdgeAlongX(), {0.3f, 1.2f, 0.02f}, true);
  for (int i = 0; i < 150 && man->Alive(); ++i) bench.Step(true, {});
  EXPECT_FALSE(man->Alive());
  EXPECT_EQ(man->Cause(), Man::CauseOfDeath::OtherBlade);
}
