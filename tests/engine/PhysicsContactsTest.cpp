/*
 * Lets boxes come to rest on a ground and counts the enter, stay and exit reports that reach
 * receiver components on both sides. Scene steps produce the reports, Counter adds them to a Tally
 * held by the test, and a callback can act in the middle of the dispatch. The tests change
 * receivers, bodies and nodes between or during reports, where cached lookups could go stale. The
 * pair list behind the reports is also tested by itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "support/engine/physics/TestCourse.h"

namespace {
// Counts into a tally that outlives it, so that a destroyed receiver's calls stay countable.
struct Tally {
  int enter = 0, stay = 0, exit = 0;
};
// The tally must be set before the first report, because the handlers use it without a check;
// World::Count does so on creation.
struct Counter : Component, ICollisionReceiver {
  Tally* tally = nullptr;
  std::function<void(Counter&, const Collision&)> onStay;
  RigidBody* lastOtherBody = nullptr;
  void OnCollisionEnter(const Collision&) override { ++tally->enter; }
  void OnCollisionStay(const Collision& c) override {
    ++tally->stay;
    lastOtherBody = c.rigidbody;
    // Comes after the counting, so the callback sees the current number, and last of all, because
    // it may delete this very component.
    if (onStay) onStay(*this, c);
  }
  void OnCollisionExit(const Collision&) override { ++tally->exit; }
};

struct World {
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  World() { TestCourse::Build(root.get(), 8, 8, 2, 0); }
  Node* AddBox(Vector3 p) {
    Node* n = root->AddChild("Box");
    n->localPosition = p;
    n->AddComponent<RigidBody>();
    n->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    return n;
  }
  Counter* Count(Node* n, Tally& t) {
    auto* c = n->AddComponent<Counter>();
    c->tally = &t;
    return c;
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) scene->Step(0.02f);
  }
};
}  // namespace

TEST(PhysicsContactsTest, ReceiversMadeOrDestroyedAfterRegistrationAreSeenAtTheNextStep) {
  World w;
  Node* box = w.AddBox({0, 0.3f, 0});
  Tally first, late;
  Counter* early = w.Count(box, first);
  w.Run(30);
  ASSERT_EQ(first.enter, 1);
  // Added once the box's collider and its reports are long cached.
  w.Count(box, late);
  w.Run(10);
  // The contact had already begun, so the late receiver gets no enter, just one stay for each of
  // the ten steps.
  EXPECT_EQ(late.enter, 0);
  EXPECT_EQ(late.stay, 10);
  int stays = first.stay;
  Node::Destroy(early);
  Node::FlushDestroyed();
  w.Run(10);
  // The tally belongs to the test, so reports to the destroyed receiver would still show here.
  EXPECT_EQ(first.stay, stays);
  EXPECT_EQ(late.stay, 20);
}

TEST(PhysicsContactsTest, ColliderMovedToAnotherBodyReportsThatBodyAndItsReceivers) {
  World w;
  Node* a = w.root->AddChild("A");
  a->localPosition = {0, 0.3f, 0};
  auto* bodyA = a->AddComponent<RigidBody>();
  Node* shape = a->AddChild("Shape");
  auto* box = shape->AddComponent<BoxCollider>();
  box->size = {0.4f, 0.4f, 0.4f};
  Node* b = w.root->AddChild("B");
  b->localPosition = {0, 0.3f, 0};
  auto* bodyB = b->AddComponent<RigidBody>();
  Tally onA, onB, ground;
  w.Count(a, onA);
  w.Count(b, onB);
  // The ground's counter is the one that tells which body the collider is reported under, as it
  // sees the box from the other side.
  Counter* groundCounter = w.Count(w.root->Find("Course"), ground);
  w.Run(30);
  EXPECT_EQ(groundCounter->lastOtherBody, bodyA);
  EXPECT_GT(onA.stay, 20);
  // B has a receiver but no collider yet, so nothing is reported to it.
  EXPECT_EQ(onB.stay, 0);
  shape->SetParent(b, true);
  // Announces the change after the reparenting, so that the scene takes up the collider again
  // under its new body.
  box->MarkChanged();
  int stays = onA.stay;
  w.Run(10);
  EXPECT_EQ(groundCounter->lastOtherBody, bodyB);
  EXPECT_EQ(onA.stay, stays);
  // Fewer than the ten steps are asked for, which leaves room for the contact to start anew under
  // B.
  EXPECT_GT(onB.stay, 5);
}

TEST(PhysicsContactsTest, ReceiverThatDeletesTheOtherSideEndsItsReports) {
  World w;
  Node* box = w.AddBox({0, 0.3f, 0});
  Tally boxTally, groundTally, neighbourTally;
  // The box's first receiver deletes the box's node outright while the reports go out, before the
  // second one has had its report.
  w.Count(box, neighbourTally)->onStay = [&](Counter&, const Collision&) {
    // Detach gives up ownership and reset deletes the box with both of its counters, one of which
    // is running this callback.
    if (neighbourTally.stay == 5) box->Detach().reset();
  };
  w.Count(box, boxTally);
  w.Count(w.root->Find("Course"), groundTally);
  w.Run(30);
  EXPECT_EQ(neighbourTally.stay, 5);
  // The second receiver had its stay in the first four steps; in the fifth the box was gone before
  // its turn came.
  EXPECT_EQ(boxTally.stay, 4);
  // The pair ends with its collider: no exit for a collider that is gone, and no further reports.
  int groundStays = groundTally.stay;
  // The ground may have its turn before or after the box's receivers in the fifth step, so four
  // and five are both possible.
  EXPECT_LE(groundStays, 5);
  EXPECT_EQ(groundTally.exit, 0);
  w.Run(5);
  EXPECT_EQ(groundTally.stay, groundStays);
}

TEST(PhysicsContactsTest, ManyPairsEachReportOncePerStepInEitherOrder) {
  World w;
  constexpr int kBoxes = 48;  // more pairs than the report table starts with
  std::vector<Tally> tallies(kBoxes);
  // Eight columns 1.5 apart and six rows 2 apart keep the 0.4 wide boxes from touching, so each
  // has the ground as its only partner. The vector has its full size beforehand, because the
  // counters keep pointers into it.
  for (int i = 0; i < kBoxes; ++i) w.Count(w.AddBox({-6.0f + 1.5f * (float)(i % 8), 0.3f, -6.0f + 2.0f * (float)(i / 8)}), tallies[i]);
  Tally ground;
  w.Count(w.root->Find("Course"), ground);
  w.Run(40);
  for (const Tally& t : tallies) {
    EXPECT_EQ(t.enter, 1);
    EXPECT_GT(t.stay, 20);
    EXPECT_EQ(t.exit, 0);
  }
  EXPECT_EQ(ground.enter, kBoxes);
}

TEST(PhysicsContactsTest, ReportsAreFoundByPairInEitherOrderUntilForgotten) {
  // Stand-in colliders: the list only compares their addresses.
  std::vector<char> storage(200);
  // Pair i uses the addresses i and i + 100, so no address occurs in two pairs. The pointers must
  // not be dereferenced.
  auto collider = [&](int i) { return reinterpret_cast<Collider*>(&storage[(size_t)i]); };
  ContactReports reports;
  for (int i = 0; i < 100; ++i) {
    ContactReports::Report r;
    r.a = collider(i);
    r.b = collider(i + 100);
    r.contactCount = i;
    reports.Add(r);
  }
  ASSERT_EQ(reports.Size(), 100u);
  for (int i = 0; i < 100; ++i) {
    ContactReports::Report* ab = reports.Find(collider(i), collider(i + 100));
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->contactCount, i);
    EXPECT_EQ(reports.Find(collider(i + 100), collider(i)), ab);
    EXPECT_EQ(&reports[(size_t)i], ab);  // kept in the order added
  }
  EXPECT_EQ(reports.Find(collider(0), collider(1)), nullptr);
  reports.Forget(collider(7));
  EXPECT_EQ(reports.Find(collider(7), collider(107)), nullptr);
  // Forgetting blanks the report but keeps its slot, so the positions of the later reports do not
  // shift.
  EXPECT_EQ(reports[7].a, nullptr);
  EXPECT_NE(reports.Find(collider(8), collider(108)), nullptr);
  reports.Clear();
  EXPECT_EQ(reports.Size(), 0u);
  EXPECT_EQ(reports.Find(collider(8), collider(108)), nullptr);
}

TEST(PhysicsContactsTest, SteppingFromAReceiverIsRefusedInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are off in this build";
#else
  // The statement runs in a child process, whose abort leaves the test run alive, and its error
  // output has to contain "dispatching". The world is built inside so that it exists in the child.
  EXPECT_DEATH(
      {
        World w;
        Node* box = w.AddBox({0, 0.3f, 0});
        Tally t;
        w.Count(box, t)->onStay = [&](Counter&, const Collision&) { w.scene->Step(0.02f); };
        w.Run(30);
      },
      "dispatching");
#endif
}
