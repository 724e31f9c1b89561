// Cutting body parts of a man on the bench: accumulated damage, a plane through a thigh, the
// pieces' masses and rest, and the deaths that cuts cause.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/physics/ArticulationBody.h"
#include "support/game/ManBench.h"
#include "game/ManPart.h"

namespace {
struct ManPartTest : ::testing::Test {
  void SetUp() override { Resources::SetBuildSourceDir(TW_SOURCE_DIR); }
  // Every ManPart under the node, cut pieces included.
  static std::vector<ManPart*> Parts(Node* n) { return n->GetComponentsInChildren<ManPart>(); }
  // The piece a cut put directly under the man's node (none before a cut).
  static ManPart* CutOffPiece(ManDefault* man) {
    Node* manNode = man->GetNode();
    ManPart* piece = nullptr;
    for (int i = 0; i < manNode->ChildCount(); ++i)
      if (auto* p = manNode->Child(i)->GetComponent<ManPart>(); p && p != man->hips) piece = p;
    return piece;
  }
  static float TotalMass(Node* n) {
    float m = 0;
    for (ManPart* p : Parts(n)) m += p->Body()->Mass();
    return m;
  }
};
}  // namespace

TEST_F(ManPartTest, ThirdHitOfPointSixCutsAtThresholdOne) {
  ManBench bench({});
  ManPart* arm = bench.GetMan()->upperArmL;
  arm->cutDamageThreshold = 1;
  Vector3 com = arm->Body()->WorldCenterOfMass();
  Vector3 contact = com + Vector3(-0.045f, 0, 0);
  Vector3 dv(0.6f, 0, 0);
  EXPECT_FALSE(arm->Damage(dv, contact, Vector3::left()));
  EXPECT_NEAR(arm->DamageSum(), 0.36f, 1e-5f);
  EXPECT_FALSE(arm->Damage(dv, contact, Vector3::left()));
  EXPECT_NEAR(arm->DamageSum(), 0.72f, 1e-5f);
  EXPECT_TRUE(arm->Damage(dv, contact, Vector3::left()));
  EXPECT_EQ(arm->DamageSum(), 0);
  EXPECT_EQ(arm->CutCount(), 1);
}

TEST_F(ManPartTest, PlaneThroughThighSplitsItAndThePiecesComeToRest) {
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  Node* manNode = man->GetNode();
  float massBefore = TotalMass(manNode);
  ManPart* thigh = man->thighL;
  float thighMass = thigh->Body()->Mass();
  Vector3 mid = (thigh->Body()->AnchorWorldPosition() + man->lowerLegL->Body()->AnchorWorldPosition()) * 0.5f;
  ASSERT_TRUE(thigh->Cut(Plane(Vector3::up(), -mid.y), false));

  // The clone is a child of the man's node and carries the lower leg; the kept thigh lost it.
  ManPart* piece = CutOffPiece(man);
  ASSERT_NE(piece, nullptr);
  Node::FlushDestroyed();
  EXPECT_EQ(piece->CutLevel(), 1);
  EXPECT_NE(piece->GetNode()->GetComponentInChildren<ManPart>(), nullptr);
  bool lowerLegOnPiece = false;
  for (ManPart* p : Parts(piece->GetNode())) lowerLegOnPiece |= p != piece && p->GetNode()->Name() == "lowerLegL";
  EXPECT_TRUE(lowerLegOnPiece);
  for (ManPart* p : Parts(thigh->GetNode())) EXPECT_NE(p->GetNode()->Name(), "lowerLegL");
  EXPECT_NEAR(thigh->Body()->Mass() + piece->Body()->Mass(), thighMass, 1e-4f);
  EXPECT_NEAR(TotalMass(manNode), massBefore, 1e-3f);
  EXPECT_LT(thigh->CurrentSurfaceArea(), thigh->InitialSurfaceArea());

  // Limp, both pieces fall and come to rest; nothing is flung away, and the energy guard stays quiet.
  LogCapture log;
  float maxSpeed = 0;
  for (int i = 0; i < 200; ++i) {
    bench.Step(false, {});
    for (ManPart* p : Parts(manNode)) maxSpeed = std::fmax(maxSpeed, p->Body()->Velocity().Magnitude());
  }
  EXPECT_LT(maxSpeed, 20);
  // The cut-off piece with its lower leg, and the stump.
  for (ManPart* p : Parts(piece->GetNode())) EXPECT_LT(p->Body()->Velocity().Magnitude(), 0.5f) << p->GetNode()->Name();
  EXPECT_LT(thigh->Body()->Velocity().Magnitude(), 0.5f);
  EXPECT_FALSE(log.Contains("RESET: "));
}

TEST_F(ManPartTest, SeparatingPushOfACutFarFromTheOriginDoesNotSpinThePieces) {
  // Walked some units from the world origin, a cut's push must act at the cut: pushed at the
  // plane's point nearest the origin, its lever spins both pieces up.
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  for (int i = 0; i < 150; ++i) bench.Step(true, {});
  ManPart* thigh = man->thighL;
  Vector3 mid = (thigh->Body()->AnchorWorldPosition() + man->lowerLegL->Body()->AnchorWorldPosition()) * 0.5f;
  ASSERT_GT(Vector3(mid.x, 0, mid.z).Magnitude(), 2);
  Vector3 before = thigh->Body()->AngularVelocity();
  LogCapture log;
  ASSERT_TRUE(thigh->Cut(Plane(Vector3::up(), -mid.y), false));
  ManPart* piece = CutOffPiece(man);
  ASSERT_NE(piece, nullptr);
  EXPECT_LT((piece->Body()->AngularVelocity() - before).Magnitude(), 1);
  EXPECT_LT((thigh->Body()->AngularVelocity() - before).Magnitude(), 1);
  bench.Step(true, {});
  EXPECT_FALSE(log.Contains("RESET: "));
}

TEST_F(ManPartTest, PieceCutOffAWalkingLegFliesOnAsTheLegMoved) {
  // Mid-stride the thigh and its lower leg swing at over a unit per second; the piece cut off them
  // must carry that motion (a piece that starts at rest drops dead in the air). The separating push
  // may add at most its own impulse over the piece's mass.
  for (bool push : {false, true}) {
    SCOPED_TRACE(push ? "with the separating push" : "without the push");
    ManBench bench({});
    ManDefault* man = bench.GetMan();
    ManPart* thigh = man->thighL;
    ManPart* shin = man->lowerLegL;
    // Walk on until the thigh swings forward briskly.
    for (int i = 0; i < 300 && (i < 50 || thigh->Body()->Velocity().Magnitude() < 1.5f); ++i) bench.Step(true, {});
    Vector3 thighV = thigh->Body()->Velocity(), thighW = thigh->Body()->AngularVelocity();
    Vector3 shinV = shin->Body()->Velocity();
    ASSERT_GT(thighV.Magnitude(), 1.5f);
    Vector3 mid = (thigh->Body()->AnchorWorldPosition() + shin->Body()->AnchorWorldPosition()) * 0.5f;
    Vector3 axis = (shin->Body()->AnchorWorldPosition() - thigh->Body()->AnchorWorldPosition()).Normalized();
    ASSERT_TRUE(thigh->Cut(Plane(axis, -Vector3::Dot(axis, mid)), !push));
    ManPart* piece = CutOffPiece(man);
    ASSERT_NE(piece, nullptr);
    ManPart* pieceShin = piece->GetNode()->GetComponentsInChildren<ManPart>().back();
    ASSERT_NE(pieceShin, piece);
    // The tense man's joints run without friction; the limp piece gets all of it back.
    EXPECT_EQ(shin->Body()->jointFrictionScale, 0);
    EXPECT_EQ(pieceShin->Body()->jointFrictionScale, 1);
    float tolerance = 0.02f + (push ? thigh->separatingForce / piece->Body()->Mass() : 0);
    EXPECT_LT((piece->Body()->Velocity() - thighV).Magnitude(), tolerance);
    EXPECT_LT((pieceShin->Body()->Velocity() - shinV).Magnitude(), tolerance);
    if (!push) {
      EXPECT_LT((piece->Body()->AngularVelocity() - thighW).Magnitude(), 0.02f);
    }
  }
}

TEST_F(ManPartTest, PlaneMissingThePartFailsButCounts) {
  ManBench bench({});
  ManPart* head = bench.GetMan()->head;
  EXPECT_FALSE(head->Cut(Plane(Vector3::up(), -100), false));
  EXPECT_EQ(head->CutCount(), 1);
  head->maxCutCount = 1;
  EXPECT_FALSE(head->Cut(Plane(Vector3::up(), -head->GetNode()->Position().y), false));
  EXPECT_EQ(head->CutCount(), 1);
}

TEST_F(ManPartTest, GroundHitThatCutsAThighKillsByCrash) {
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  ManPart* thigh = man->thighR;
  thigh->cutDamageThreshold = 1;
  Vector3 com = thigh->Body()->WorldCenterOfMass();
  man->OnHitGround(thigh, Vector3(0, 3, 0), com + Vector3(0.07f, 0, 0), Vector3::right());
  EXPECT_FALSE(man->Alive());
  EXPECT_TRUE(man->Crashed());
}

TEST_F(ManPartTest, GroundHitThatCutsAnArmLeavesHimAlive) {
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  ManPart* arm = man->forearmR;
  arm->cutDamageThreshold = 1;
  Vector3 com = arm->Body()->WorldCenterOfMass();
  man->OnHitGround(arm, Vector3(0, 3, 0), com + Vector3(0.04f, 0, 0), Vector3::right());
  EXPECT_EQ(arm->CutCount(), 1);
  EXPECT_TRUE(man->Alive());
  // Lower legs take no damage from the ground at all.
  man->lowerLegL->cutDamageThreshold = 1;
  man->OnHitGround(man->lowerLegL, Vector3(0, 30, 0), man->footL->Position(), Vector3::up());
  EXPECT_EQ(man->lowerLegL->DamageSum(), 0);
}

TEST_F(ManPartTest, CutHipsKillsAndGoalCountsOnlyBelowTheCentre) {
  ManBench bench({});
  ManDefault* man = bench.GetMan();
  man->OnGoal(man->hips);
  EXPECT_FALSE(man->Goaled());
  man->OnGoal(man->head);
  EXPECT_TRUE(man->Goaled());
  man->hips->cutDamageThreshold = 1;
  Vector3 com = man->hips->Body()->WorldCenterOfMass();
  man->OnHitGround(man->hips, Vector3(0, 3, 0), com + Vector3(0.15f, 0, 0), Vector3::right());
  EXPECT_FALSE(man->Alive());
  EXPECT_TRUE(man->Crashed());
}
