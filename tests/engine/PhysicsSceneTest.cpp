/*
 * Runs small physics scenes in fixed steps of 0.02 s and checks what comes of it: contact and
 * trigger reports, bodies at rest, the force modes, the spin limit and exact repeatability. World
 * sets up a scene with boxes and, on request, a flat ground. A Recorder added to a collider's node
 * counts the reports that arrive while the scene steps, and the tests compare these counts and the
 * bodies' motion with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/ITriggerReceiver.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "support/engine/physics/TestCourse.h"
#include "engine/physics/TriangleMeshCollider.h"

namespace {
struct Recorder : Component, ICollisionReceiver, ITriggerReceiver {
  int enter = 0, stay = 0, exit = 0, triggerEnter = 0, triggerStay = 0;
  Collision first;
  bool throwOnEnter = false;
  void OnCollisionEnter(const Collision& c) override {
    // The count goes up before the throw below, so a receiver that fails still shows that it was
    // called. Only the first collision is kept, as later ones would overwrite the impact data.
    if (enter++ == 0) first = c;
    if (throwOnEnter) throw std::runtime_error("receiver failed");
  }
  void OnCollisionStay(const Collision&) override { ++stay; }
  void OnCollisionExit(const Collision&) override { ++exit; }
  void OnTriggerEnter(Collider*) override { ++triggerEnter; }
  void OnTriggerStay(Collider*) override { ++triggerStay; }
};

// A world of its own for each test. It has no ground until Flat is called, so without that call a
// body under gravity just keeps falling.
struct World {
  std::unique_ptr<Node> root = std::make_unique<Node>("World");
  PhysicsScene* scene = root->AddComponent<PhysicsScene>();
  // The position is the box's centre: a box 0.5 high that rests on the ground at height 0 has its
  // centre at 0.25.
  RigidBody* AddBox(Vector3 p, Vector3 size, float mass = 1) {
    Node* n = root->AddChild("Box");
    n->localPosition = p;
    auto* b = n->AddComponent<RigidBody>();
    b->mass = mass;
    n->AddComponent<BoxCollider>()->size = size;
    return b;
  }
  void Flat() { TestCourse::Build(root.get(), 8, 8, 2, 0); }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) scene->Step(0.02f);
  }
};
}  // namespace

TEST(PhysicsSceneTest, BodyDroppedOnTriangleMeshLandsEntersOnceThenStaysAndRests) {
  World w;
  w.Flat();
  RigidBody* box = w.AddBox({0.3f, 1, 0.2f}, {0.5f, 0.5f, 0.5f});
  auto* rec = box->GetNode()->AddComponent<Recorder>();
  auto* ground = w.root->Find("Course")->AddComponent<Recorder>();
  w.Run(100);
  EXPECT_EQ(rec->enter, 1);
  EXPECT_EQ(ground->enter, 1);
  // The box falls 0.75, which takes about 0.39 s or 20 steps. That leaves some 80 of the 100 steps
  // in contact, so 70 allows for a late landing.
  EXPECT_GT(rec->stay, 70);
  EXPECT_EQ(rec->exit, 0);
  // The normal points towards the reporting body; the impact velocity is the fall speed.
  EXPECT_NEAR(rec->first.contact.normal.y, 1, 1e-3);
  EXPECT_NEAR(ground->first.contact.normal.y, -1, 1e-3);
  // The box's bottom starts at 0.75, which gives about 3.84 at impact. The value is positive for
  // the falling box, so it is the other side's velocity as seen from the reporting one. The
  // tolerance covers more than one step of gravity (about 0.2).
  EXPECT_NEAR(rec->first.relativeVelocity.y, std::sqrt(2 * 9.81f * 0.75f), 0.35);
  EXPECT_EQ(rec->first.thisCollider, box->GetNode()->GetComponent<BoxCollider>());
  // This field names the other side's body: none for the static ground, and the box in the
  // ground's own report.
  EXPECT_EQ(rec->first.rigidbody, nullptr);
  EXPECT_EQ(ground->first.rigidbody, box);
  // At rest: no jitter over another second.
  float y0 = box->Position().y;
  float maxSpeed = 0;
  for (int i = 0; i < 50; ++i) {
    w.scene->Step(0.02f);
    maxSpeed = std::fmax(maxSpeed, box->Velocity().Magnitude());
  }
  EXPECT_NEAR(box->Position().y, 0.25f, 0.02f);
  EXPECT_NEAR(box->Position().y, y0, 1e-3);
  EXPECT_LT(maxSpeed, 0.02f);
}

TEST(PhysicsSceneTest, ExceptionInReceiverEndsOnlyThatReport) {
  World w;
  w.Flat();
  RigidBody* box = w.AddBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  auto* bad = box->GetNode()->AddComponent<Recorder>();
  bad->throwOnEnter = true;
  // Added to the same node after the failing receiver, so its report shows that the exception
  // stopped neither the remaining receivers nor the step.
  auto* good = box->GetNode()->AddComponent<Recorder>();
  LogCapture log;
  w.Run(30);
  EXPECT_EQ(bad->enter, 1);
  EXPECT_EQ(good->enter, 1);
  EXPECT_TRUE(log.Contains("receiver failed", LogType::Exception));
}

TEST(PhysicsSceneTest, ExitIsReportedWhenBodiesPart) {
  World w;
  w.Flat();
  RigidBody* box = w.AddBox({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  auto* rec = box->GetNode()->AddComponent<Recorder>();
  w.Run(5);
  // At 10 upwards the box rises nearly 1 in the five steps that follow, far enough to end the
  // contact and too briefly to land again and enter twice.
  box->SetVelocity({0, 10, 0});
  w.Run(5);
  EXPECT_EQ(rec->enter, 1);
  EXPECT_EQ(rec->exit, 1);
}

TEST(PhysicsSceneTest, TriggerReportsEnterAndPushesNothing) {
  World w;
  Node* t = w.root->AddChild("Trigger");
  auto* sphere = t->AddComponent<SphereCollider>();
  sphere->radius = 1;
  sphere->isTrigger = true;
  auto* rec = t->AddComponent<Recorder>();
  RigidBody* box = w.AddBox({0, 3, 0}, {0.2f, 0.2f, 0.2f});
  auto* boxRec = box->GetNode()->AddComponent<Recorder>();
  // In 1.2 s of free fall the box drops about 7, from 3 to around -4. Had the sphere pushed back,
  // the box would not get below -2.
  w.Run(60);
  EXPECT_EQ(rec->triggerEnter, 1);
  EXPECT_EQ(boxRec->triggerEnter, 1);
  EXPECT_EQ(rec->enter, 0);
  EXPECT_LT(box->Position().y, -2);  // fell through
}

TEST(PhysicsSceneTest, TwoScenesDoNotTouch) {
  World a, b;
  a.Flat();
  RigidBody* inA = a.AddBox({0, 1, 0}, {0.5f, 0.5f, 0.5f});
  RigidBody* inB = b.AddBox({0, 1, 0}, {0.5f, 0.5f, 0.5f});
  // The scenes take turns stepping, so state shared between them would show. Without ground, the
  // box in b falls from 1 to about -6 in the same time.
  for (int i = 0; i < 60; ++i) {
    a.scene->Step(0.02f);
    b.scene->Step(0.02f);
  }
  EXPECT_NEAR(inA->Position().y, 0.25f, 0.02f);
  EXPECT_LT(inB->Position().y, -5);  // scene b has no ground
  EXPECT_EQ(&PhysicsScene::Of(inA->GetNode()), a.scene);
  EXPECT_EQ(&PhysicsScene::Of(inB->GetNode()), b.scene);
}

TEST(PhysicsSceneTest, BodiesWithoutSceneMarkerGoToDefaultScene) {
  auto root = std::make_unique<Node>("Loose");
  EXPECT_EQ(&PhysicsScene::Of(root.get()), &PhysicsScene::Default());
}

TEST(PhysicsSceneTest, ForceHoldsForAllSubStepsAndModesScaleAsDocumented) {
  World w;
  w.scene->gravity = Vector3::zero();
  RigidBody* f = w.AddBox({0, 0, 0}, {1, 1, 1}, 2);
  RigidBody* a = w.AddBox({5, 0, 0}, {1, 1, 1}, 2);
  RigidBody* i = w.AddBox({10, 0, 0}, {1, 1, 1}, 2);
  RigidBody* v = w.AddBox({15, 0, 0}, {1, 1, 1}, 2);
  // With mass 2 and a step of 0.02, the same 4 gives four different speeds: 0.04 as a force, 0.08
  // as an acceleration, 2 as an impulse and 4 as a velocity change. Had the force acted in only
  // some of the sub-steps, the first would come out smaller.
  f->AddForce({4, 0, 0});
  a->AddForce({4, 0, 0}, ForceMode::Acceleration);
  i->AddForce({4, 0, 0}, ForceMode::Impulse);
  v->AddForce({4, 0, 0}, ForceMode::VelocityChange);
  w.scene->Step(0.02f);
  EXPECT_NEAR(f->Velocity().x, 4.0f / 2 * 0.02f, 1e-5);
  EXPECT_NEAR(a->Velocity().x, 4.0f * 0.02f, 1e-5);
  EXPECT_NEAR(i->Velocity().x, 2.0f, 1e-5);
  EXPECT_NEAR(v->Velocity().x, 4.0f, 1e-5);
  w.scene->Step(0.02f);  // forces do not carry over into the next step
  EXPECT_NEAR(f->Velocity().x, 4.0f / 2 * 0.02f, 1e-5);
}

TEST(PhysicsSceneTest, MaxAngularVelocityCapsSpin) {
  World w;
  w.scene->gravity = Vector3::zero();
  RigidBody* b = w.AddBox({0, 0, 0}, {1, 1, 1});
  b->maxAngularVelocity = 3;
  // Without drag nothing else slows the spin, so the speed after the step must be the limit
  // itself: 100 cut down to 3.
  b->angularDrag = 0;
  b->AddTorque({0, 100, 0}, ForceMode::VelocityChange);
  w.scene->Step(0.02f);
  EXPECT_NEAR(b->AngularVelocity().Magnitude(), 3, 1e-4);
}

TEST(PhysicsSceneTest, SameInputsGiveBitIdenticalPositions) {
  auto run = [] {
    // Each run builds its world from nothing and destroys it on return, so anything left over from
    // the first run would make the second differ.
    World w;
    TestCourse::Build(w.root.get(), 16, 16, 1, 0.3f);
    std::vector<RigidBody*> boxes;
    // The boxes start one above the other, each shifted a little sideways, so that they strike
    // each other and tumble. Small differences would grow over the 1000 steps.
    for (int k = 0; k < 4; ++k) boxes.push_back(w.AddBox({0.3f * k, 1.0f + k, 0.2f * k}, {0.4f, 0.3f, 0.5f}));
    boxes[0]->AddTorque({3, 1, 2}, ForceMode::Impulse);
    w.Run(1000);
    std::vector<float> out;
    for (RigidBody* b : boxes) {
      Vector3 p = b->Position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  std::vector<float> first = run(), second = run();
  ASSERT_EQ(first.size(), second.size());
  // The comparison is exact on purpose. A position that is not a number would fail too, since it
  // does not equal itself.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}
