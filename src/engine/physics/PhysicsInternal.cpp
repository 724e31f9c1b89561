/*
 * Turns the colliders under a body's node into one Bullet shape with its inertia, and holds the
 * helpers for that. FindBody climbs from a node to the body it belongs to, while Collect descends
 * from a body and stops at nodes with a body of their own. Build clears the old result, collects,
 * sorts colliders into triggers and solid parts, joins the solid ones and sums their inertia.
 */
#include "engine/physics/PhysicsInternal.h"

#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSceneInternals.h"
#include "engine/physics/RigidBody.h"

PhysicsPending& PhysicsPending::Get() {
  // One list per thread: components join the world of the thread that made them, so benches with
  // scenes of their own can be built and stepped on several threads at once.
  static thread_local PhysicsPending pending;
  return pending;
}

btTransform ToBtTransform(Vector3 p, Quaternion q) { return btTransform(ToBt(q).normalized(), ToBt(p)); }

Matrix4x4 ToMatrix(const btTransform& t) {
  return Matrix4x4::TRS(FromBt(t.getOrigin()), FromBt(t.getRotation()), Vector3::one());
}

// The nearest body wins, starting with the node itself, and a RigidBody goes before an
// ArticulationBody on the same node. Both come back null when there is none.
void FindBody(const Node* node, RigidBody*& rigidBody, ArticulationBody*& articulationBody) {
  rigidBody = nullptr;
  articulationBody = nullptr;
  for (const Node* n = node; n; n = n->Parent()) {
    if ((rigidBody = n->GetComponent<RigidBody>())) return;
    if ((articulationBody = n->GetComponent<ArticulationBody>())) return;
  }
}

// An inactive node cuts off its whole subtree. The starting node is not tested for a body, since
// it is normally the body's own. Parents come before children, an order Build relies on for the
// surface values.
void BodyShapes::Collect(Node* node, std::vector<Collider*>& out) {
  if (!node->ActiveInHierarchy()) return;
  for (auto& c : node->Components())
    if (auto* col = dynamic_cast<Collider*>(c.get()))
      if (col->enabled) out.push_back(col);
  for (auto& child : node->Children())
    if (!child->GetComponent<RigidBody>() && !child->GetComponent<ArticulationBody>()) Collect(child.get(), out);
}

void BodyShapes::Clear() {
  // The compound only points to its children, so it goes before them.
  shape.reset();
  children.clear();
  solid.clear();
  triggers.clear();
  inertia = btVector3(0, 0, 0);
}

namespace {
// For a unit quaternion, zero x, y and z leave w at 1 or -1, and both mean no rotation.
bool IsIdentity(const Collider::ShapePose& p) {
  return p.position == Vector3::zero() && p.rotation.x == 0 && p.rotation.y == 0 && p.rotation.z == 0;
}
}  // namespace

void BodyShapes::Build(Node* bodyNode, Component* holder, PhysicsScene* scene, const btTransform& frame, float mass) {
  Clear();
  std::vector<Collider*> all;
  Collect(bodyNode, all);
  // The frame has no scale, so any scale of a collider's node stays in the matrix handed to
  // BuildShape.
  Matrix4x4 worldToFrame = ToMatrix(frame).Inverse();
  struct Part {
    Collider* collider;
    std::unique_ptr<btCollisionShape> shape;
    btTransform pose;
    float volume;
    bool identity;
  };
  std::vector<Part> parts;
  for (Collider* c : all) {
    PhysicsScene::Internals::Collected(c, holder, scene);
    Matrix4x4 m = worldToFrame * c->GetNode()->LocalToWorldMatrix();
    Collider::ShapePose pose;
    auto s = c->BuildShape(m, pose);
    if (!s) continue;
    btTransform t = ToBtTransform(pose.position, pose.rotation);
    if (c->isTrigger) {
      triggers.push_back({c, std::move(s), t});
      continue;
    }
    float v = c->ApproximateVolume(m);
    // The tiny floor keeps the total volume above zero for the division below.
    parts.push_back({c, std::move(s), t, v > 0 ? v : 1e-6f, IsIdentity(pose)});
  }
  // A lone part without offset or rotation serves as the body's shape itself, sparing the
  // compound.
  bool direct = parts.size() == 1 && parts[0].identity;
  if (parts.empty()) {
    shape = std::make_unique<btCompoundShape>(false, 0);
  } else if (direct) {
    solid.push_back(parts[0].collider);
    shape = std::move(parts[0].shape);
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, (int)parts.size());
    for (auto& p : parts) {
      solid.push_back(p.collider);
      compound->addChildShape(p.pose, p.shape.get());
      // Moving the pointer leaves the shape where it is, so the compound's reference stays good.
      // Part, child and solid collider share one index, which the inertia loop uses.
      children.push_back(std::move(p.shape));
    }
    shape = std::move(compound);
  }
  // A body has a single friction and restitution, taken from the first solid collider collected.
  if (!parts.empty()) {
    friction = parts[0].collider->friction;
    restitution = parts[0].collider->restitution;
  }
  // Each part's own inertia turned into the frame, plus its offset (parallel axes); the diagonal
  // of the sum is what the bodies use.
  float totalVolume = 0;
  for (auto& p : parts) totalVolume += p.volume;
  btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    auto& p = parts[i];
    btCollisionShape* s = direct ? shape.get() : children[i].get();
    // Mass is shared by volume: 10 kg over volumes 1 and 3 gives 2.5 and 7.5.
    float m = mass * p.volume / totalVolume;
    btVector3 local;
    s->calculateLocalInertia(m, local);
    btVector3 offset = p.pose.getOrigin();
    if (auto* hull = dynamic_cast<btConvexHullShape*>(s)) {
      // Hull points are already in the frame: its inertia is about its box centre.
      btVector3 lo, hi;
      hull->getAabb(btTransform::getIdentity(), lo, hi);
      offset = (lo + hi) * 0.5f;
    }
    btMatrix3x3 r(p.pose.getRotation());
    btMatrix3x3 d(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
    btMatrix3x3 rotated = r * d * r.transpose();
    float dd = offset.dot(offset);
    // A part of mass 2 at offset (3,0,0) adds 2 * (9 - 9) = 0 about x and 18 about y and z.
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) sum[a][b] += rotated[a][b] + m * ((a == b ? dd : 0) - offset[a] * offset[b]);
  }
  inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
  // Written as a negation so that NaN also lands here. A mass of 5 then gives 0.02 on each axis,
  // and a mass of 0 gives 0.
  if (parts.empty() || !(inertia.x() > 0 && inertia.y() > 0 && inertia.z() > 0)) {
    // No solid shape: a small ball's inertia keeps the body well behaved.
    float i = 0.4f * mass * 0.01f;
    inertia = btVector3(i, i, i);
  }
}
