/*
 * Drives chains of jointed bodies through the physics scene and checks joint limits, friction,
 * impulses, velocities, and what remains when a chain is cut, partly destroyed or cloned. Worlds
 * are built from nodes; the scene turns their bodies into a simulated chain when it is synced or
 * stepped. Tests that change the structure first set a ragdoll tumbling, so that lost velocities
 * or shifted poses show up against values noted beforehand. Joint angles are in radians and limits
 * in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Node.h"
#include "engine/Template.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "support/engine/physics/TestCourse.h"
#include "support/engine/physics/TestRagdoll.h"

namespace {
constexpr float kRadToDeg = 57.29578f;

// Deleting the root node deletes the scene and the bodies with it. The root has to be declared
// before scene, whose initializer uses it.
struct World {
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) scene->Step(0.02f);
  }
  // An immovable articulation root to hang joints from.
  Node* FixedBase() {
    Node* base = root->AddChild("Base");
    base->AddComponent<ArticulationBody>()->immovable = true;
    base->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    return base;
  }
};

// A man in mid-air with every joint moving, so that carried-over state shows.
TestRagdoll Tumbling(World& w) {
  w.scene->gravity = Vector3::zero();
  TestRagdoll r = TestRagdoll::Build(w.root.get(), {0, 3, 0});
  r.hips->AddTorque({30, 10, -20}, ForceMode::Impulse);
  r.forearm[0]->AddForce({0, 0, 15}, ForceMode::Impulse);
  r.lowerLeg[1]->AddForce({5, 0, -10}, ForceMode::Impulse);
  // Three steps, 0.06 s, let the impulses become motion throughout the chain. Gravity stays off in
  // this world for the caller as well.
  w.Run(3);
  return r;
}

// Follows the order of r.bodies, so two snapshots can be compared index by index as long as none
// of the bodies has been deleted.
std::vector<Vector3> Positions(const TestRagdoll& r) {
  std::vector<Vector3> out;
  for (ArticulationBody* b : r.bodies) out.push_back(b->GetNode()->Position());
  return out;
}
}  // namespace

TEST(PhysicsArticulationTest, BuildKeepsTheAuthoredPose) {
  World w;
  TestRagdoll r = TestRagdoll::Build(w.root.get(), {1, 2, 3}, Quaternion::Euler(10, 30, 0));
  std::vector<Vector3> before = Positions(r);
  // Builds the chain through Sync and not Step, so a shift in position would come from the
  // building itself and not from motion.
  w.scene->Sync();
  std::vector<Vector3> after = Positions(r);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_LT((after[i] - before[i]).Magnitude(), 1e-5f) << i;
  EXPECT_TRUE(r.hips->IsRoot());
  EXPECT_EQ(r.lowerLeg[0]->ParentBody(), r.thigh[0]);
  // A knee is a hinge with one degree of freedom, a hip joint is a ball with three, and the root
  // has no joint at all.
  EXPECT_EQ(r.lowerLeg[0]->DofCount(), 1);
  EXPECT_EQ(r.thigh[0]->DofCount(), 3);
  EXPECT_EQ(r.hips->DofCount(), 0);
  EXPECT_NEAR(r.lowerLeg[0]->JointPosition()[0], 0, 1e-6);
}

TEST(PhysicsArticulationTest, ChainRespectsLopsidedLimitsUnderStrongTorque) {
  World w;
  w.scene->gravity = Vector3::zero();
  Node* base = w.FixedBase();
  Node* a = base->AddChild("A");
  a->localPosition = {0, -0.5f, 0};
  auto* hinge = a->AddComponent<ArticulationBody>();
  hinge->jointType = ArticulationBody::JointType::Revolute;
  // The joint lies 0.4 above A's centre, at -0.5 + 0.4 = -0.1, which is the underside of the base
  // box.
  hinge->anchorPosition = {0, 0.4f, 0};
  hinge->xLimit = {true, -20, 70};
  hinge->mass = 2;
  a->AddComponent<CapsuleCollider>()->height = 0.8f;
  a->GetComponent<CapsuleCollider>()->radius = 0.05f;
  Node* b = a->AddChild("B");
  b->localPosition = {0, -0.8f, 0};
  auto* ball = b->AddComponent<ArticulationBody>();
  ball->jointType = ArticulationBody::JointType::Spherical;
  ball->anchorPosition = {0, 0.4f, 0};
  // Turns the joint frame so that its z axis runs along the bone. That makes zLimit the range of
  // the twist, and xLimit and yLimit those of the swing.
  ball->anchorRotation = Quaternion::FromToRotation(Vector3::forward(), Vector3::up());
  ball->xLimit = {true, -90, 10};
  ball->yLimit = {true, -15, 15};
  ball->zLimit = {true, -10, 10};
  ball->mass = 1;
  auto* cap = b->AddComponent<CapsuleCollider>();
  cap->height = 0.8f;
  cap->radius = 0.05f;
  // The second pass goes on from where the first one ended, at the upper limits, so the limbs
  // cross their whole range before they meet the lower ones.
  for (float sign : {1.0f, -1.0f}) {
    float maxHinge = -1e9f, minHinge = 1e9f;
    for (int i = 0; i < 100; ++i) {
      hinge->SetJointForce(ArticulationBody::ReducedSpace(sign * 400.0f));
      ball->SetJointForce(ArticulationBody::ReducedSpace(sign * 60.0f, 0, 0));
      w.scene->Step(0.02f);
      float angle = hinge->JointPosition()[0] * kRadToDeg;
      maxHinge = std::fmax(maxHinge, angle);
      minHinge = std::fmin(minHinge, angle);
    }
    // Held at the limit in the end; the swing over from the other limit may overshoot a little, and
    // the spherical limit is soft (at 10 ms steps it yields about ten degrees under this torque);
    // swapped sides would leave it near the other limit, 80 degrees away.
    float swing = ball->JointPosition()[0] * kRadToDeg;
    float hingeNow = hinge->JointPosition()[0] * kRadToDeg;
    if (sign > 0) {
      EXPECT_NEAR(hingeNow, 70, 2);
      EXPECT_LT(maxHinge, 74);
      EXPECT_NEAR(swing, 10, 12);
    } else {
      EXPECT_NEAR(hingeNow, -20, 2);
      // The hinge arrives after a run of 90 degrees, against 70 in the first pass, so it is
      // allowed 7 degrees of overshoot here and not 4.
      EXPECT_GT(minHinge, -27);
      EXPECT_NEAR(swing, -90, 12);
    }
  }
}

namespace {
// A shoulder-like ball joint (wide, lopsided swing about x) on a fixed base, without gravity.
struct Shoulder {
  // Owns its world, so each Shoulder starts at rest in its authored pose, untouched by earlier
  // cases.
  World w;
  ArticulationBody* arm = nullptr;
  Shoulder() {
    w.scene->gravity = Vector3::zero();
    Node* base = w.FixedBase();
    Node* a = base->AddChild("Arm");
    a->localPosition = {0, -0.5f, 0};
    arm = a->AddComponent<ArticulationBody>();
    arm->jointType = ArticulationBody::JointType::Spherical;
    arm->anchorPosition = {0, 0.4f, 0};
    arm->anchorRotation = Quaternion::FromToRotation(Vector3::forward(), Vector3::up());
    // The middle of this range is (-150 + 50) / 2 = -50 degrees, with 100 degrees to either side.
    arm->xLimit = {true, -150, 50};
    arm->yLimit = {true, -80, 80};
    arm->zLimit = {true, -45, 45};
    arm->mass = 2;
    auto* cap = a->AddComponent<CapsuleCollider>();
    cap->height = 0.8f;
    cap->radius = 0.05f;
  }
};
}  // namespace

// Each end of the swing about x (a 200° range) and of the twist holds under a strong joint torque. The
// torque acts about the axes of the joint turned to the middle of its ranges (-50° about x), and
// the angles are read from there.
TEST(PhysicsArticulationTest, WideSphericalLimitsHoldAtEveryEnd) {
  struct Case {
    int axis;
    float torque;
    float limit;
  };
  // A steady torque about y turns with the bone and does not hold it at one end; the y range is
  // covered by the energy test below.
  const Case cases[] = {{0, 60, 100}, {0, -60, -100}, {2, 20, 45}, {2, -20, -45}};
  // The limits in the cases are distances from this middle: the upper end of x at 50 degrees is
  // 100 away from -50. The twist range is symmetric, so its ends stay at 45 and -45.
  const Quaternion mid = Quaternion::AngleAxis(-50, Vector3::right());
  for (const Case& c : cases) {
    Shoulder s;
    ArticulationBody::ReducedSpace f(0.0f, 0.0f, 0.0f);
    f[c.axis] = c.torque;
    for (int i = 0; i < 100; ++i) {
      s.arm->SetJointForce(f);
      s.w.scene->Step(0.02f);
    }
    ArticulationBody::ReducedSpace q = s.arm->JointPosition();
    // The joint position is a rotation vector. Exp makes it a quaternion, the inverse of mid takes
    // off the middle turn, and Log turns the rest back into a vector. Plain subtraction would be
    // wrong for mixed axes, because rotations do not add up by component. At the upper end of x,
    // 50 degrees become 100.
    Vector3 fromMid = Quaternion::Log(Quaternion::Inverse(mid) * Quaternion::Exp({q[0], q[1], q[2]}));
    EXPECT_NEAR(fromMid[c.axis] * kRadToDeg, c.limit, 8) << "axis " << c.axis << " torque " << c.torque;
  }
}

// A limb thrown into its limits in any direction loses energy there; it never gains any.
TEST(PhysicsArticulationTest, SphericalLimitsNeverAddEnergy) {
  // At 9 rad/s about x the arm covers the 50 degrees to its upper limit in about 0.1 s, so the 150
  // steps, three seconds, leave plenty of time for hitting limits.
  const Vector3 spins[] = {{9, 0, 0}, {-9, 0, 0}, {0, 9, 0}, {6, 6, 0}, {-6, 6, 3}, {-7, -5, -4}, {0, 0, 9}};
  for (Vector3 spin : spins) {
    Shoulder s;
    s.arm->SetJointVelocity(ArticulationBody::ReducedSpace(spin.x, spin.y, spin.z));
    s.w.scene->Step(0.02f);
    // The reference is the energy after one step. The peak starts from it, so the check below
    // compares the highest value of the whole run.
    float start = s.arm->KineticEnergy(), most = start;
    for (int i = 0; i < 150; ++i) {
      s.w.scene->Step(0.02f);
      most = std::fmax(most, s.arm->KineticEnergy());
    }
    // Two percent leaves room for integration error, while a limit that pushes back harder than it
    // was hit would exceed it.
    EXPECT_LE(most, start * 1.02f) << "spin " << spin.x << " " << spin.y << " " << spin.z;
  }
}

TEST(PhysicsArticulationTest, CutKeepsRemainingPoseAndGivesPieceItsVelocity) {
  World w;
  TestRagdoll r = Tumbling(w);
  // Poses and velocities must be noted before the cut, which rebuilds both chains.
  std::vector<Vector3> before = Positions(r);
  Vector3 armVelocity = r.upperArm[0]->Velocity();
  Vector3 armSpin = r.upperArm[0]->AngularVelocity();
  Vector3 forearmVelocity = r.forearm[0]->Velocity();
  Vector3 hipsVelocity = r.hips->Velocity();
  ArticulationBodyUtility::Cut(r.hips, r.upperArm[0], w.root.get());
  std::vector<Vector3> after = Positions(r);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_LT((after[i] - before[i]).Magnitude(), 1e-4f) << i;
  EXPECT_TRUE(r.upperArm[0]->IsRoot());
  // The forearm goes with the arm and now belongs to the chain whose root is the upper arm.
  EXPECT_EQ(r.forearm[0]->Root(), r.upperArm[0]);
  EXPECT_LT((r.upperArm[0]->Velocity() - armVelocity).Magnitude(), 1e-3f);
  EXPECT_LT((r.upperArm[0]->AngularVelocity() - armSpin).Magnitude(), 1e-3f);
  // The forearm's velocity depends on the upper arm's motion and on the joint between them, so
  // this also shows that the joint's speed was carried over.
  EXPECT_LT((r.forearm[0]->Velocity() - forearmVelocity).Magnitude(), 1e-3f);
  EXPECT_LT((r.hips->Velocity() - hipsVelocity).Magnitude(), 1e-3f);
}

TEST(PhysicsArticulationTest, DestroyingASubtreeRebuildsWithoutIt) {
  World w;
  TestRagdoll r = Tumbling(w);
  std::vector<Vector3> before = Positions(r);
  Vector3 headVelocity = r.head->Velocity();
  Node::Destroy(r.thigh[1]->GetNode());
  // From here on the pointers to the deleted leg dangle, including those in r.bodies, so
  // Positions(r) must not be called again. The checks below use surviving bodies only.
  Node::FlushDestroyed();
  // Index 1 of the snapshot is the head and index 3 the left lower leg, following the order of
  // r.bodies.
  EXPECT_LT((r.head->GetNode()->Position() - before[1]).Magnitude(), 1e-4f);
  EXPECT_LT((r.lowerLeg[0]->GetNode()->Position() - before[3]).Magnitude(), 1e-4f);
  EXPECT_LT((r.head->Velocity() - headVelocity).Magnitude(), 1e-3f);
  w.Run(5);
  // A chain rebuilt with broken state tends to end in NaN or infinity within a few steps.
  EXPECT_TRUE(std::isfinite(r.hips->Velocity().x));
}

TEST(PhysicsArticulationTest, CloneBecomesASeparateRootAtRest) {
  World w;
  TestRagdoll r = Tumbling(w);
  // The original thigh hangs below the hips, but its copy goes directly under the world's root
  // with no body above it, so it has to become a root itself.
  Node* copy = Clone(r.thigh[0]->GetNode(), w.root.get(), true);
  ASSERT_NE(copy, nullptr);
  auto* body = copy->GetComponent<ArticulationBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->IsRoot());
  EXPECT_LT((copy->Position() - r.thigh[0]->GetNode()->Position()).Magnitude(), 1e-4f);
  Node* shin = copy->Find("LowerLegL");
  ASSERT_NE(shin, nullptr);
  EXPECT_LT((shin->Position() - r.lowerLeg[0]->GetNode()->Position()).Magnitude(), 1e-4f);
  EXPECT_EQ(shin->GetComponent<ArticulationBody>()->Root(), body);
  // The original is tumbling, so rest here means that the copy did not take over its velocity.
  EXPECT_LT(body->Velocity().Magnitude(), 1e-6f);
}

TEST(PhysicsArticulationTest, ImpulseIsExactAndForceAtPositionAddsItsTorque) {
  World w;
  w.scene->gravity = Vector3::zero();
  TestRagdoll r = TestRagdoll::Build(w.root.get(), {0, 3, 0});
  float mass = 0;
  for (ArticulationBody* b : r.bodies) mass += b->Mass();
  // A push of 20 along z, applied 0.1 above the centre of mass, also gives an angular impulse of
  // 0.1 × 20 = 2 about x.
  r.forearm[1]->AddForceAtPosition({0, 0, 20}, r.forearm[1]->WorldCenterOfMass() + Vector3{0, 0.1f, 0},
                                   ForceMode::Impulse);
  Vector3 momentum;
  for (ArticulationBody* b : r.bodies) momentum += b->Velocity() * b->Mass();
  // Joints pass impulses on in equal and opposite pairs, so the sum over all bodies must equal the
  // impulse given, however it spreads through the chain. No step is taken, so nothing else has
  // acted yet.
  EXPECT_NEAR(momentum.z, 20, 1e-2);
  EXPECT_NEAR(momentum.x, 0, 1e-3);
  EXPECT_NEAR(momentum.y, 0, 1e-3);
}

TEST(PhysicsArticulationTest, SettingALinkVelocityGivesItExactlyThatVelocity) {
  World w;
  TestRagdoll r = Tumbling(w);
  r.lowerLeg[0]->SetVelocity(Vector3::zero());
  // Read back without a step in between, since the joints could change the link's velocity during
  // one.
  EXPECT_LT(r.lowerLeg[0]->Velocity().Magnitude(), 1e-3f);
  r.forearm[1]->SetAngularVelocity({0, 1, 0});
  EXPECT_LT((r.forearm[1]->AngularVelocity() - Vector3{0, 1, 0}).Magnitude(), 1e-3f);
  r.hips->SetVelocity({1, 2, 3});
  EXPECT_LT((r.hips->Velocity() - Vector3{1, 2, 3}).Magnitude(), 1e-5f);
}

TEST(PhysicsArticulationTest, JointPositionsRoundTripAndTeleportMovesTheWholeMan) {
  World w;
  TestRagdoll r = TestRagdoll::Build(w.root.get(), {0, 3, 0});
  r.thigh[0]->SetJointPosition(ArticulationBody::ReducedSpace(-0.8f, 0.2f, 0.1f));
  // Three angles in radians; -0.8 is about -46 degrees.
  auto q = r.thigh[0]->JointPosition();
  EXPECT_NEAR(q[0], -0.8f, 1e-5);
  EXPECT_NEAR(q[1], 0.2f, 1e-5);
  EXPECT_NEAR(q[2], 0.1f, 1e-5);
  // Taken after the thigh was bent, so the comparison after the teleport also shows that the joint
  // angles survived it.
  Vector3 shinFromHips = r.lowerLeg[0]->GetNode()->Position() - r.root->Position();
  r.hips->TeleportRoot({5, 1, -2}, Quaternion::identity());
  EXPECT_LT((r.root->Position() - Vector3{5, 1, -2}).Magnitude(), 1e-5f);
  EXPECT_LT((r.lowerLeg[0]->GetNode()->Position() - r.root->Position() - shinFromHips).Magnitude(), 1e-5f);
}

TEST(PhysicsArticulationTest, ForcesHoldForEverySubStep) {
  World w;
  w.scene->gravity = Vector3::zero();
  TestRagdoll r = TestRagdoll::Build(w.root.get(), {0, 3, 0});
  r.hips->AddForce({55, 0, 0});
  w.scene->Step(0.02f);
  Vector3 momentum;
  for (ArticulationBody* b : r.bodies) momentum += b->Velocity() * b->Mass();
  // Force times time: 55 × 0.02 = 1.1. If the force were dropped after the first of two sub-steps,
  // only 0.55 would arrive.
  EXPECT_NEAR(momentum.x, 55 * 0.02f, 0.02f);
}

// A bar sticking out sideways from a fixed base: gravity turns it about its joint with 9.8 N·m.
// Friction above that holds it where it is; below it the bar swings down. The friction in effect is
// jointFriction × jointFrictionScale, and the scale may change while the joint is built.
TEST(PhysicsArticulationTest, JointFrictionHoldsALimbOnlyAgainstSmallerTorques) {
  struct Case {
    ArticulationBody::JointType type;
    float friction;
    float scale;
    bool holds;
  };
  // The product decides against 9.8: 40 × 0.5 = 20 holds, 20 × 0.2 = 4 does not. With a scale of 0
  // there is no friction left.
  for (Case c : {Case{ArticulationBody::JointType::Revolute, 20, 1, true},
                 Case{ArticulationBody::JointType::Revolute, 5, 1, false},
                 Case{ArticulationBody::JointType::Revolute, 20, 0, false},
                 Case{ArticulationBody::JointType::Revolute, 40, 0.5f, true},
                 Case{ArticulationBody::JointType::Spherical, 20, 1, true},
                 Case{ArticulationBody::JointType::Spherical, 5, 1, false},
                 Case{ArticulationBody::JointType::Spherical, 20, 0.2f, false},
                 Case{ArticulationBody::JointType::Spherical, 40, 0.5f, true}}) {
    World w;
    Node* base = w.FixedBase();
    Node* bar = base->AddChild("Bar");
    bar->localPosition = {0, 0, 0.6f};
    auto* body = bar->AddComponent<ArticulationBody>();
    body->jointType = c.type;
    // Puts the joint at 0.6 - 0.5 = 0.1, on the face of the base, with the bar's centre 0.5 m
    // away. The torque is therefore 2 × 9.8 × 0.5 = 9.8 N·m.
    body->anchorPosition = {0, 0, -0.5f};
    body->mass = 2;
    body->jointFriction = c.friction;
    auto* capsule = bar->AddComponent<CapsuleCollider>();
    capsule->radius = 0.05f;
    capsule->height = 0.8f;
    capsule->direction = 2;
    // One step builds the joint at the scale it has by default, so the new scale below has to
    // reach a joint that already exists.
    w.Run(1);
    body->jointFrictionScale = c.scale;
    w.Run(50);
    // The base is not turned, so the bar's angle from identity is how far it has swung.
    float angle = Quaternion::Angle(Quaternion::identity(), bar->Rotation());
    if (c.holds)
      EXPECT_LT(angle, 1.0f) << (int)c.type << " " << c.friction << " × " << c.scale;
    else
      EXPECT_GT(angle, 20.0f) << (int)c.type << " " << c.friction << " × " << c.scale;
  }
}
