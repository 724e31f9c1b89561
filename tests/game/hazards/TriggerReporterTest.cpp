// A trigger reporter forwards each collider that enters its zone once, however long it stays.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/hazards/TriggerReporter.h"

namespace {
// Keeps the arguments of the latest call beside the count, so that a test can check who reported
// what as well as how often.
struct Counter : TriggerReporter::IReceiver {
  int enters = 0;
  TriggerReporter* lastReporter = nullptr;
  Collider* lastCollider = nullptr;
  void OnEnter(TriggerReporter* reporter, Collider* collider) override {
    ++enters;
    lastReporter = reporter;
    lastCollider = collider;
  }
};
}  // namespace

TEST(TriggerReporterTest, ABallThatFallsInAndStaysIsReportedOnce) {
  Node root("Scene");
  auto* scene = root.AddComponent<PhysicsScene>();
  Node* floor = root.AddChild("Floor");
  floor->localPosition = {0, -0.5f, 0};
  floor->AddComponent<BoxCollider>()->size = {4, 1, 4};
  // The zone reaches from the floor up to 0.5: the ball comes to rest inside it.
  Node* zone = root.AddChild("Zone");
  zone->localPosition = {0, 0.25f, 0};
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->size = {2, 0.5f, 2};
  zoneBox->isTrigger = true;
  auto* reporter = zone->AddComponent<TriggerReporter>();
  Counter counter;
  // Connects the receiver before the first step, so that the ball's entry cannot go by unreported.
  reporter->ManualStart(&counter);

  Node* ball = root.AddChild("Ball");
  ball->localPosition = {0, 2, 0};
  ball->AddComponent<RigidBody>();
  auto* sphere = ball->AddComponent<SphereCollider>();
  sphere->radius = 0.2f;
  // 3 s in all: the 1.8 m drop takes about 0.6 s at earth gravity, which leaves over 2 s at rest
  // in the zone for a repeated report to show up.
  for (int i = 0; i < 150; ++i) scene->Step(0.02f);

  // The floor's top is at y = 0, so the resting centre is one radius up. This proves that the ball
  // stayed inside the zone while the count held at one.
  EXPECT_NEAR(ball->Position().y, 0.2f, 0.05f);
  EXPECT_EQ(counter.enters, 1);
  EXPECT_EQ(counter.lastReporter, reporter);
  EXPECT_EQ(counter.lastCollider, sphere);
}

// ManualStart is left out on purpose, so the reporter has no receiver when the ball enters; the
// steps must simply run through.
TEST(TriggerReporterTest, WithoutReceiverAnEntryIsDropped) {
  Node root("Scene");
  auto* scene = root.AddComponent<PhysicsScene>();
  Node* zone = root.AddChild("Zone");
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->isTrigger = true;
  zone->AddComponent<TriggerReporter>();
  Node* ball = root.AddChild("Ball");
  ball->localPosition = {0, 1, 0};
  ball->AddComponent<RigidBody>();
  ball->AddComponent<SphereCollider>()->radius = 0.2f;
  for (int i = 0; i < 50; ++i) scene->Step(0.02f);
  // With no floor, a ball below the zone's centre has really entered it, and the trigger did not
  // hold it up.
  EXPECT_LT(ball->Position().y, 0);
}
