/*
 * Builds small node trees and checks how poses compose, how reparenting and activation spread, and
 * when destruction really happens. Node::Destroy only deactivates and queues; Node::FlushDestroyed
 * deletes what is queued, and a node deleted earlier by its owner must leave nothing behind in
 * that queue. The queue belongs to no single tree, so the tests flush it themselves. Probe
 * components report through pointers into the test's own variables, which stay readable after the
 * component is gone.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Node.h"

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Both pointers are optional. What they point to must outlive the node, since OnDestroy writes
// through them during deletion.
struct Probe : Component {
  int* destroyed = nullptr;
  std::vector<bool>* activity = nullptr;
  void OnDestroy() override {
    if (destroyed) ++*destroyed;
  }
  void OnActiveChanged(bool a) override {
    if (activity) activity->push_back(a);
  }
};
struct Other : Component {};
}  // namespace

TEST(Node, WorldTransformsComposeAndSetBack) {
  Node root("root");
  Node* a = root.AddChild("a");
  a->localPosition = {1, 0, 0};
  a->localRotation = Quaternion::AngleAxis(90, Vector3::up());
  a->localScale = {2, 2, 2};
  Node* b = a->AddChild("b");
  b->localPosition = {0, 0, 1};
  // (0,0,1) scaled by 2 and turned 90 deg about y becomes (2,0,0), then offset by (1,0,0).
  ExpectNear(b->Position(), {3, 0, 0});
  ExpectNear(b->Forward(), Vector3::right());
  b->SetPosition({1, 5, 0});
  ExpectNear(b->Position(), {1, 5, 0});
  // Taking off a's offset leaves (0,5,0), and its scale of 2 halves that, so the local position is
  // (0,2.5,0); the turn about y does not affect it.
  ExpectNear(a->InverseTransformPoint(b->Position()), b->localPosition);
  b->SetRotation(Quaternion::identity());
  ExpectNear(b->Forward(), Vector3::forward());
}

TEST(Node, ReparentKeepsWorldPoseAndOrder) {
  Node root("root");
  Node* a = root.AddChild("a");
  Node* b = root.AddChild("b");
  Node* c = root.AddChild("c");
  a->localPosition = {0, 1, 0};
  b->localPosition = {5, 0, 0};
  b->localRotation = Quaternion::AngleAxis(30, Vector3::right());
  // The world position stays (5,0,0), so under a at height 1 the local one becomes (5,-1,0). The
  // gap among root's children closes and c moves up to index 1.
  b->SetParent(a);
  ExpectNear(b->Position(), {5, 0, 0});
  EXPECT_EQ(root.Child(0), a);
  EXPECT_EQ(root.Child(1), c);
  EXPECT_EQ(a->Child(0), b);
  EXPECT_EQ(root.Find("a/b"), b);
  std::string path;
  EXPECT_TRUE(b->PathFrom(&root, path));
  EXPECT_EQ(path, "a/b");
  // Hanging a node below its own descendant would make a cycle cut off from the root, so it is
  // refused.
  EXPECT_THROW(a->SetParent(b), std::logic_error);
  EXPECT_THROW(root.SetParent(a), std::logic_error);
}

TEST(Node, ActivationAndComponentSearch) {
  Node root("root");
  Node* a = root.AddChild("a");
  Node* b = a->AddChild("b");
  std::vector<bool> activity;
  auto* p = b->AddComponent<Probe>();
  p->activity = &activity;
  b->AddComponent<Other>();
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), p);
  a->SetActive(false);
  EXPECT_FALSE(b->ActiveInHierarchy());
  EXPECT_TRUE(b->ActiveSelf());
  // The search passes over inactive nodes unless its argument is true.
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(true), p);
  EXPECT_EQ(root.GetComponentsInChildren<Component>(true).size(), 2u);
  b->SetActive(false);  // no change in hierarchy activity: no report
  a->SetActive(true);   // b still inactive by its own flag: no report
  b->SetActive(true);
  EXPECT_EQ(activity, (std::vector<bool>{false, true}));
  // The owner is looked for on the node itself and then upwards, so b and its child c find the
  // probe but the parent a does not.
  EXPECT_EQ(GetOwner<Probe>(b), p);
  EXPECT_EQ(GetOwner<Probe>(a), nullptr);
  Node* c = b->AddChild("c");
  EXPECT_EQ(GetOwner<Probe>(c), p);
}

TEST(Node, DestroyIsDeferredToTheSafePoint) {
  Node root("root");
  Node* a = root.AddChild("a");
  Node* b = a->AddChild("b");
  int destroyed = 0;
  b->AddComponent<Probe>()->destroyed = &destroyed;
  a->AddComponent<Probe>()->destroyed = &destroyed;
  Node::Destroy(b);
  Node::Destroy(a);  // b is queued under a: both go once
  // Until the flush, a is still a child of root and only counts as inactive.
  EXPECT_EQ(root.ChildCount(), 1);
  EXPECT_FALSE(a->ActiveInHierarchy());
  EXPECT_EQ(destroyed, 0);
  Node::FlushDestroyed();
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_EQ(destroyed, 2);

  Node* d = root.AddChild("d");
  auto* probe = d->AddComponent<Probe>();
  probe->destroyed = &destroyed;
  Node::Destroy(probe);
  EXPECT_EQ(d->GetComponent<Probe>(), probe);
  Node::FlushDestroyed();
  EXPECT_EQ(d->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(destroyed, 3);
}

TEST(Node, AQueuedComponentGoesWithANodeDeletedBeforeTheSafePoint) {
  // A component marked for destruction whose node its owner deletes outright (a root going
  // out of scope, a detached subtree dropped) must not be reached again at the safe point.
  int destroyed = 0;
  {
    Node root("root");
    Node* a = root.AddChild("a");
    auto* probe = a->AddComponent<Probe>();
    probe->destroyed = &destroyed;
    Node::Destroy(probe);
    // Detach hands over ownership, so reset deletes the node at once while its probe is still
    // queued.
    a->Detach().reset();
    EXPECT_EQ(destroyed, 1);
  }
  {
    auto lone = std::make_unique<Node>("lone");
    auto* probe = lone->AddComponent<Probe>();
    probe->destroyed = &destroyed;
    Node::Destroy(probe);
    lone.reset();
    EXPECT_EQ(destroyed, 2);
  }
  // Both probes are gone by now; a queue entry left over would reach freed memory here or count a
  // probe twice.
  Node::FlushDestroyed();
  EXPECT_EQ(destroyed, 2);
}

TEST(Node, ADestroyAskedForFromOnDestroyOfADyingNodeIsDropped) {
  // OnDestroy of one component queues its sibling while the node is being deleted.
  struct Chained : Component {
    Component* sibling = nullptr;
    void OnDestroy() override { Node::Destroy(sibling); }
  };
  int destroyed = 0;
  {
    Node root("root");
    auto* chained = root.AddComponent<Chained>();
    auto* probe = root.AddComponent<Probe>();
    probe->destroyed = &destroyed;
    chained->sibling = probe;
  }
  EXPECT_EQ(destroyed, 1);
  // The request made during the deletion must not have stayed queued, as it would point to a
  // deleted sibling.
  Node::FlushDestroyed();
  EXPECT_EQ(destroyed, 1);
}
