/*
 * Checks that joint state can be reset, saved and restored on a moving ragdoll. The fixture bends
 * and pushes the man and takes one physics step, so every test starts with joints away from zero
 * and in motion. The tests then reset a single joint or a whole branch, or pass a State from
 * GetState to SetState, and compare joint values, node positions and logged warnings.
 */
#include "engine/physics/ArticulationBodyUtility.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "support/engine/physics/TestRagdoll.h"

namespace {
// The members are initialised in this order, and both scene and man need root to exist first.
struct ArticulationBodyUtilityTest : ::testing::Test {
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  TestRagdoll man = TestRagdoll::Build(root.get(), {0, 3, 0});
  void SetUp() override {
    // Without gravity only the impulses below set the man in motion.
    scene->gravity = Vector3::zero();
    man.thigh[0]->SetJointPosition(ArticulationBody::ReducedSpace(-0.5f, 0.1f, 0));
    man.lowerLeg[0]->SetJointPosition(ArticulationBody::ReducedSpace(0.7f));
    man.hips->AddTorque({5, 3, 1}, ForceMode::Impulse);
    man.lowerLeg[0]->AddForce({0, 0, 3}, ForceMode::Impulse);
    scene->Step(0.02f);
  }
  // Adds absolute values so that opposite signs cannot cancel: the sum is 0 only when every joint
  // value is 0.
  static float Sum(const ArticulationBody::ReducedSpace& r) {
    float s = 0;
    for (int i = 0; i < r.dofCount; ++i) s += std::fabs(r[i]);
    return s;
  }
};
}  // namespace

TEST_F(ArticulationBodyUtilityTest, ResetClearsOnlyTheBodysOwnJoint) {
  float knee = man.lowerLeg[0]->JointPosition()[0];
  ArticulationBodyUtility::Reset(man.thigh[0]);
  EXPECT_EQ(Sum(man.thigh[0]->JointPosition()), 0);
  EXPECT_EQ(Sum(man.thigh[0]->JointVelocity()), 0);
  // The knee is a child joint, so its own angle must survive the reset of the thigh.
  EXPECT_FLOAT_EQ(man.lowerLeg[0]->JointPosition()[0], knee);
  ArticulationBodyUtility::ResetVelocity(man.lowerLeg[0]);
  EXPECT_EQ(Sum(man.lowerLeg[0]->JointVelocity()), 0);
  EXPECT_FLOAT_EQ(man.lowerLeg[0]->JointPosition()[0], knee);
}

TEST_F(ArticulationBodyUtilityTest, BranchResetsTouchTheWholeSubtree) {
  ArticulationBodyUtility::ResetBranch(man.thigh[0]);
  EXPECT_EQ(Sum(man.thigh[0]->JointPosition()), 0);
  EXPECT_EQ(Sum(man.lowerLeg[0]->JointPosition()), 0);
  EXPECT_GT(Sum(man.upperArm[0]->JointVelocity()), 0);  // outside the branch
  // The hips are the base, so this branch is the whole man, and the base's own velocity must
  // vanish too.
  ArticulationBodyUtility::ResetVelocityBranch(man.hips);
  for (ArticulationBody* b : man.bodies) EXPECT_EQ(Sum(b->JointVelocity()), 0);
  EXPECT_LT(man.hips->Velocity().Magnitude(), 1e-6f);
  EXPECT_LT(man.hips->AngularVelocity().Magnitude(), 1e-6f);
  // The cast picks the RigidBody overload; the test passes if the call returns on null.
  ArticulationBodyUtility::ResetBranch(static_cast<RigidBody*>(nullptr));
}

TEST_F(ArticulationBodyUtilityTest, StateRoundTrips) {
  ArticulationBodyUtility::State s = ArticulationBodyUtility::GetState(man.hips);
  ASSERT_EQ(s.nodes.size(), man.bodies.size());
  // The base has no joint of its own, so its node's positions are empty and these six values stand
  // apart.
  EXPECT_EQ(s.rootJointPositions.size(), 6u);
  EXPECT_EQ(s.nodes[0].gameObjectName, "Hips");
  EXPECT_EQ(s.nodes[0].index, 0);
  EXPECT_TRUE(s.nodes[0].positions.empty());
  std::vector<Vector3> before;
  for (ArticulationBody* b : man.bodies) before.push_back(b->GetNode()->Position());
  auto kneeVelocity = man.lowerLeg[0]->JointVelocity();
  // Moves the man away from the saved state, so that SetState has something to undo.
  scene->Step(0.02f);
  scene->Step(0.02f);
  LogCapture log;
  ArticulationBodyUtility::SetState(man.hips, s);
  // A state that fits the body must be restored without a single warning.
  EXPECT_EQ(log.Entries().size(), 0u);
  for (size_t i = 0; i < man.bodies.size(); ++i)
    EXPECT_LT((man.bodies[i]->GetNode()->Position() - before[i]).Magnitude(), 1e-4f) << i;
  EXPECT_NEAR(man.lowerLeg[0]->JointVelocity()[0], kneeVelocity[0], 1e-5);
}

TEST_F(ArticulationBodyUtilityTest, SetStateLogsMismatchesAndUnfilledValues) {
  ArticulationBodyUtility::State s = ArticulationBodyUtility::GetState(man.hips);
  for (auto& n : s.nodes)
    if (n.gameObjectName == "ThighL") n.positions.pop_back();
  LogCapture log;
  ArticulationBodyUtility::SetState(man.hips, s);
  EXPECT_TRUE(log.Contains("dofCount Mismatch! : ThighL", LogType::Warning));
  // The total is 6 for the base, 15 for five spherical joints and 4 for four hinges, thus 25. One
  // missing value makes SetState skip all three of the thigh, which leaves 22.
  EXPECT_TRUE(log.Contains("all dof value not filled. 22/25", LogType::Warning));
}
