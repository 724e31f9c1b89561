/*
 * Checks when a ragdoll made of articulation bodies falls asleep and what wakes it. LyingMan lays
 * the ragdoll on a flat course and can step the scene until he sleeps. Most tests start from
 * there: they note his pose, disturb him or leave him alone, step on, and then check both the
 * sleep state and how far he moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/engine/physics/TestCourse.h"
#include "support/engine/physics/TestRagdoll.h"

namespace {
// A man lying on a flat course with sleeping on and a short rest time.
struct LyingMan {
  // Holds the node tree. The other members only point into it, and the scene is created on it, so
  // it must be declared first.
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  Node* course = nullptr;
  TestRagdoll man;

  LyingMan() {
    scene->sleepEnabled = true;
    // Ten steps of 0.02 s. The wake tests depend on this length, since they look at him again
    // before it has passed.
    scene->sleepTime = 0.2f;
    TestCourse::Build(root.get(), 16, 16, 0.5f, 0);
    // The course is the last child only until the ragdoll is added, so it has to be fetched
    // between the two builds.
    course = root->Children().back().get();
    // The quarter turn about x lays him flat, and he drops the short way from 0.4 to the ground.
    man = TestRagdoll::Build(root.get(), {0, 0.4f, 0}, Quaternion::Euler(90, 0, 0));
  }
  // Steps until the man sleeps; false when he does not within `steps`.
  bool StepUntilAsleep(int steps = 400) {
    // The default limit amounts to 8 s of simulated time. Only the hips are asked here; the tests
    // check other bodies themselves.
    for (int i = 0; i < steps; ++i) {
      scene->Step(0.02f);
      if (man.hips->IsSleeping()) return true;
    }
    return false;
  }
  // World positions only, in the order of the ragdoll's body list. A body that turns on the spot
  // does not count as moved.
  std::vector<Vector3> Pose() const {
    std::vector<Vector3> p;
    for (ArticulationBody* b : man.bodies) p.push_back(b->GetNode()->Position());
    return p;
  }
  // Farthest any body moved since `before`.
  float Moved(const std::vector<Vector3>& before) const {
    float d = 0;
    std::vector<Vector3> now = Pose();
    // Entries are matched by index, so `before` must come from Pose of the same man. The largest
    // distance is taken, so one moving limb is enough.
    for (size_t i = 0; i < now.size(); ++i) d = std::max(d, (now[i] - before[i]).Magnitude());
    return d;
  }
};
}  // namespace

TEST(PhysicsSleepTest, RestingManSleepsWithZeroVelocityAndKeepsHisPose) {
  LyingMan t;
  ASSERT_TRUE(t.StepUntilAsleep());
  for (ArticulationBody* b : t.man.bodies) {
    EXPECT_TRUE(b->IsSleeping()) << b->GetNode()->Name();
    EXPECT_EQ(b->Velocity(), Vector3::zero()) << b->GetNode()->Name();
  }
  std::vector<Vector3> before = t.Pose();
  for (int i = 0; i < 50; ++i) t.scene->Step(0.02f);
  EXPECT_TRUE(t.man.hips->IsSleeping());
  // Exactly zero, with no tolerance: a sleeping man must not creep at all during a further second
  // of steps.
  EXPECT_EQ(t.Moved(before), 0);
}

TEST(PhysicsSleepTest, ZeroForcesEveryStepLetHimSleep) {
  LyingMan t;
  // What a limp controller gives every step.
  for (int i = 0; i < 400 && !t.man.hips->IsSleeping(); ++i) {
    // The zero pushes go to several bodies through different calls, and before the step as a
    // controller would give them. If one of them counted as a push, his rest time would keep
    // starting over and the loop would run out.
    t.man.hips->AddTorque(Vector3::zero());
    t.man.thigh[0]->AddForceAtPosition(Vector3::zero(), t.man.thigh[0]->AnchorWorldPosition());
    t.man.lowerLeg[0]->SetJointForce(ArticulationBody::ReducedSpace(0.0f));
    t.man.forearm[1]->AddForce(Vector3::zero(), ForceMode::Acceleration);
    t.scene->Step(0.02f);
  }
  EXPECT_TRUE(t.man.hips->IsSleeping());
}

TEST(PhysicsSleepTest, EveryKindOfPushWakesTheWholeMan) {
  LyingMan t;
  struct Case {
    const char* name;
    std::function<void(LyingMan&)> push;
  };
  // Many cases touch a single limb, yet the checks below ask both hips and head, so the waking has
  // to spread through the whole body. The tilted gravity leans about 51 degrees from straight
  // down.
  const Case cases[] = {
      {"force", [](LyingMan& t) { t.man.forearm[0]->AddForce({0, 300, 0}); }},
      {"torque", [](LyingMan& t) { t.man.hips->AddTorque({0, 200, 0}); }},
      {"force at position",
       [](LyingMan& t) { t.man.thigh[1]->AddForceAtPosition({0, 300, 0}, t.man.thigh[1]->AnchorWorldPosition()); }},
      {"impulse", [](LyingMan& t) { t.man.head->AddForce({0, 5, 0}, ForceMode::Impulse); }},
      {"velocity", [](LyingMan& t) { t.man.lowerLeg[0]->SetVelocity({0, 1, 0}); }},
      {"angular velocity", [](LyingMan& t) { t.man.hips->SetAngularVelocity({0, 2, 0}); }},
      {"joint force", [](LyingMan& t) { t.man.lowerLeg[1]->SetJointForce(ArticulationBody::ReducedSpace(80.0f)); }},
      {"joint position", [](LyingMan& t) { t.man.lowerLeg[1]->SetJointPosition(ArticulationBody::ReducedSpace(1.0f)); }},
      {"joint velocity", [](LyingMan& t) { t.man.lowerLeg[0]->SetJointVelocity(ArticulationBody::ReducedSpace(4.0f)); }},
      {"teleport",
       [](LyingMan& t) { t.man.hips->TeleportRoot({0, 1.5f, 0}, t.man.root->Rotation()); }},
      {"mass", [](LyingMan& t) { t.man.head->SetMass(20); }},
      {"collider change", [](LyingMan& t) { t.man.head->GetNode()->GetComponent<SphereCollider>()->SetRadius(0.2f); }},
      {"cut", [](LyingMan& t) { ArticulationBodyUtility::Cut(t.man.hips, t.man.upperArm[0], t.root.get()); }},
      {"explicit", [](LyingMan& t) { t.man.forearm[0]->WakeUp(); }},
      // Tilted past what friction holds, so that the man slides once awake.
      {"gravity", [](LyingMan& t) { t.scene->gravity = {0, -9.81f, 12}; }},
      {"ground removed", [](LyingMan& t) { Node::Destroy(t.course); }},
  };
  for (const Case& c : cases) {
    // Each case gets a man of his own, because some pushes change things for good, such as a
    // severed arm or the missing ground.
    LyingMan t;
    ASSERT_TRUE(t.StepUntilAsleep()) << c.name;
    std::vector<Vector3> before = t.Pose();
    c.push(t);
    t.scene->Step(0.02f);
    EXPECT_FALSE(t.man.hips->IsSleeping()) << c.name;
    EXPECT_FALSE(t.man.head->IsSleeping()) << c.name;
    // Awake means simulated: after a while the push (or the rest time starting over) shows.
    for (int i = 0; i < 5; ++i) t.scene->Step(0.02f);
    // Waking him by hand or changing a mass sets nothing in motion while he lies at rest, so no
    // movement is asked for in these two cases.
    if (std::string(c.name) != "explicit" && std::string(c.name) != "mass") {
      EXPECT_GT(t.Moved(before), 1e-3f) << c.name;
    }
    // Six steps, or 0.12 s, have passed since the push. That is less than the rest time of 0.2 s,
    // so a count that started over cannot have run out yet.
    EXPECT_FALSE(t.man.hips->IsSleeping()) << c.name;
  }
}

TEST(PhysicsSleepTest, AnAwakeBodyFallingOnHimWakesHim) {
  LyingMan t;
  ASSERT_TRUE(t.StepUntilAsleep());
  std::vector<Vector3> before = t.Pose();
  Node* ball = t.root->AddChild("Ball");
  // The ball starts 1 above the hips' centre of mass and needs less than half a second to reach
  // him, well within the 60 steps.
  ball->SetPosition(t.man.hips->WorldCenterOfMass() + Vector3{0, 1.0f, 0});
  auto* rb = ball->AddComponent<RigidBody>();
  rb->mass = 30;
  ball->AddComponent<SphereCollider>()->radius = 0.2f;
  bool woke = false;
  for (int i = 0; i < 60; ++i) {
    t.scene->Step(0.02f);
    // Remembers a wake-up in any step, so this check does not depend on his state when the loop
    // ends.
    woke = woke || !t.man.hips->IsSleeping();
  }
  EXPECT_TRUE(woke);
  EXPECT_GT(t.Moved(before), 1e-3f);
  // The ball stays awake (rigid bodies never sleep), so neither does the man it lies on.
  EXPECT_FALSE(t.man.hips->IsSleeping());
}

TEST(PhysicsSleepTest, WithSleepingOffHeNeverSleeps) {
  LyingMan t;
  t.scene->sleepEnabled = false;
  // This is 6 s, thirty times the rest time, so he would long be asleep if the switch were
  // ignored.
  for (int i = 0; i < 300; ++i) t.scene->Step(0.02f);
  EXPECT_FALSE(t.man.hips->IsSleeping());
}
