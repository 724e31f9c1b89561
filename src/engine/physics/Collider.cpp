/*
 * Keeps the physics side informed of a collider's life and answers questions about its body and
 * nearest point. The constructor puts the collider on a pending list and the destructor takes it
 * off; in between, activation, enabling and destruction report through MarkChanged to the scene
 * internals. Both body getters make the same FindBody search and return one half of its result.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/Node.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSceneInternals.h"
#include "engine/physics/RigidBody.h"

Collider::Collider() {
  PhysicsPending::Get().colliders.push_back(this);
  PhysicsPending::Changed();
}

// The node may be half torn down here, so only bookkeeping that does not look at it.
Collider::~Collider() {
  PhysicsPending::Remove(PhysicsPending::Get().colliders, this);
  PhysicsScene::Internals::Forget(this);
  PhysicsPending::Changed();
}

void Collider::OnDestroy() {
  MarkChanged();
  // The destructor calls Forget as well, so it has to cope with a collider that was already
  // dropped.
  PhysicsScene::Internals::Forget(this);
}

void Collider::OnActiveChanged(bool) { MarkChanged(); }

void Collider::SetEnabled(bool value) {
  enabled = value;
  MarkChanged();
}

RigidBody* Collider::AttachedRigidbody() const {
  RigidBody* rb;
  ArticulationBody* ab;
  FindBody(GetNode(), rb, ab);
  return rb;
}

ArticulationBody* Collider::AttachedArticulationBody() const {
  RigidBody* rb;
  ArticulationBody* ab;
  FindBody(GetNode(), rb, ab);
  return ab;
}

void Collider::MarkChanged() { PhysicsScene::Internals::ColliderChanged(this); }

float Collider::ApproximateVolume(const Matrix4x4&) const { return 1; }

Vector3 Collider::ClosestPoint(Vector3 position) {
  if (!GetNode() || !IsConvex()) return position;
  ShapePose pose;
  // Declared out here so that a shape placed in it lives until the GJK run below is over.
  std::unique_ptr<btCollisionShape> built;
  const btConvexShape* convex = PhysicsScene::Internals::QueryShape(*this, pose, built);
  if (!convex) return position;
  btTransform t = ToBtTransform(pose.position, pose.rotation);
  btSphereShape point(0);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  // The query point is A, a sphere of radius 0, and the collider is B; the reported point lies on
  // B, so swapping them would return the query point.
  btGjkPairDetector gjk(&point, convex, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = btTransform(btQuaternion::getIdentity(), ToBt(position));
  in.m_transformB = t;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  // For a sphere of radius 1, a point 3 from the centre has distance 2 and goes on; one at 0.5 is
  // inside and comes back unchanged.
  if (!out.m_hasResult || out.m_distance <= 0) return position;
  // The collector gives the point on B (the shape), with the margin included in the distance.
  return FromBt(out.m_pointInWorld);
}

Node* Collision::OtherNode() const { return collider ? collider->GetNode() : nullptr; }
