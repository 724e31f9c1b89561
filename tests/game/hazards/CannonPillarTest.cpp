// A cannon pillar rises by goalY for onDuration seconds after something enters its zone, a new
// entry restarts the raised time, and it sinks back to rest afterwards without tipping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/hazards/CannonPillar.h"

namespace {
// A pillar at the origin with its zone to the side, in a scene of its own.
struct PillarRig {
  Node root{"Scene"};
  PhysicsScene* scene = nullptr;
  CannonPillar* pillar = nullptr;
  TriggerReporter* reporter = nullptr;
  Node* body = nullptr;
  float time = 0;

  PillarRig() {
    scene = root.AddComponent<PhysicsScene>();
    Node* node = root.AddChild("Pillar");
    Node* rest = node->AddChild("Root");
    body = node->AddChild("Body");
    auto* rb = body->AddComponent<RigidBody>();
    rb->mass = 20;
    rb->useGravity = false;
    body->AddComponent<BoxCollider>()->size = {1, 2, 1};
    // The zone sits to the side, so that the pillar itself never enters it.
    Node* zone = node->AddChild("Zone");
    zone->localPosition = {4, 0, 0};
    auto* box = zone->AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    box->isTrigger = true;
    reporter = zone->AddComponent<TriggerReporter>();
    pillar = node->AddComponent<CannonPillar>();
    pillar->goalY = 2;
    pillar->onDuration = 2;
    pillar->body = rb;
    pillar->root = rest;
    // Critically damped at 10 rad/s: it reaches the raised target in well under a second.
    pillar->pid = Velbo::PidSettings(100, 0, 20);
    pillar->triggerReporters = {reporter};
    pillar->ManualStart();
  }
  void RunUntil(float t) {
    while (time < t - 1e-4f) {
      pillar->ManualFixedUpdate(0.02f);
      scene->Step(0.02f);
      time += 0.02f;
    }
  }
  float Height() const { return body->Position().y; }
};
}  // namespace

TEST(CannonPillarTest, StaysAtRestUntilSomethingEntersItsZone) {
  PillarRig rig;
  EXPECT_EQ(rig.reporter->Receiver(), rig.pillar);
  rig.RunUntil(1);
  EXPECT_NEAR(rig.Height(), 0, 0.01f);
  EXPECT_FALSE(rig.pillar->Raised());

  Node* ball = rig.root.AddChild("Ball");
  ball->localPosition = {4, 2, 0};
  ball->AddComponent<RigidBody>();
  ball->AddComponent<SphereCollider>()->radius = 0.2f;
  for (int i = 0; i < 40 && !rig.pillar->Raised(); ++i) rig.RunUntil(rig.time + 0.02f);
  ASSERT_TRUE(rig.pillar->Raised());
  rig.RunUntil(rig.time + 1);
  EXPECT_NEAR(rig.Height(), 2, 0.15f);
}

TEST(CannonPillarTest, ARaisedTimeRunsFromTheLatestEntry) {
  struct Case {
    const char* name;
    bool retrigger;  // again at 1 s
    float upAt, downAt;
  } cases[] = {{"once", false, 1.9f, 2.8f}, {"again after one second", true, 2.9f, 3.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PillarRig rig;
    rig.pillar->OnEnter(rig.reporter, nullptr);
    rig.RunUntil(1);
    if (c.retrigger) rig.pillar->OnEnter(rig.reporter, nullptr);
    rig.RunUntil(c.upAt);
    EXPECT_GT(rig.Height(), 1.8f);
    rig.RunUntil(c.downAt);
    EXPECT_LT(rig.Height(), 0.3f);
    // A piston: it never tips, however it was driven.
    EXPECT_NEAR(Vector3::Dot(rig.body->Up(), Vector3::up()), 1, 1e-4f);
  }
}
