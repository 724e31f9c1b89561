// Contact and trigger reports: gathered from Bullet's manifolds after every sub-step into the
// scene's reused report list, delivered after the step to the receivers cached on the colliders'
// records. In a steady state (no component made, destroyed or rebuilt) neither allocates nor
// looks a receiver up.
#include <algorithm>
#include <cassert>
#include <string>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/ITriggerReceiver.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsSceneInternals.h"
#include "engine/physics/RigidBody.h"

using Report = ContactReports::Report;

namespace {
// Velocity of the material point at p: linear part plus angular × arm from the centre of mass. It
// uses the values saved before the sub-step, since by the time contacts are gathered the solver
// has already changed the approach speed. With no linear velocity, angular (0,0,2) and an arm of
// (3,0,0) give (0,6,0). An object with no body counts as standing still.
btVector3 PointVelocity(const PhysicsObjectInfo* info, const btVector3& p) {
  if (!info || (!info->rigidBody && !info->articulationBody)) return btVector3(0, 0, 0);
  return info->preLinear + info->preAngular.cross(p - info->preCom);
}

// The unnamed pointer only selects the overload, so that Deliver can pick the list by its receiver
// type.
const std::vector<ICollisionReceiver*>& ReceiversOf(const PhysicsScene::ColliderRecord& r, ICollisionReceiver*) {
  return r.collisionReceivers;
}
const std::vector<ITriggerReceiver*>& ReceiversOf(const PhysicsScene::ColliderRecord& r, ITriggerReceiver*) {
  return r.triggerReceivers;
}

// An exception from one receiver is logged here, so the remaining receivers are still called and
// Dispatch gets to clear its flag.
template <class F>
void Guarded(F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception(std::string("unknown exception in a contact report"));
  }
}
}  // namespace

// Returns the record with body and receivers current, searching the nodes again only when the
// pending generation has moved since the last look. The generation starts at 1 and a new record
// holds 0, so the first call does the search.
PhysicsScene::ColliderRecord& PhysicsScene::Internals::ResolvedRecord(PhysicsScene& s, int record) {
  assert(record >= 0 && record < (int)s.colliderRecords.size());
  ColliderRecord& r = s.colliderRecords[(size_t)record];
  assert(r.collider && r.collider->scene == &s && r.collider->GetNode());
  uint64_t now = PhysicsPending::Get().generation;
  if (r.resolvedAt == now) return r;
  r.resolvedAt = now;
  Node* own = r.collider->GetNode();
  FindBody(own, r.rigidBody, r.articulationBody);
  Node* bodyNode = r.rigidBody ? r.rigidBody->GetNode() : r.articulationBody ? r.articulationBody->GetNode() : nullptr;
  r.collisionReceivers.clear();
  r.triggerReceivers.clear();
  // Own node first, then the body's. When both are the same node the second entry is null,
  // otherwise each receiver would be listed and called twice.
  for (Node* n : {own, bodyNode == own ? nullptr : bodyNode}) {
    if (!n) continue;
    for (auto& comp : n->Components()) {
      if (auto* c = dynamic_cast<ICollisionReceiver*>(comp.get())) r.collisionReceivers.push_back(c);
      if (auto* t = dynamic_cast<ITriggerReceiver*>(comp.get())) r.triggerReceivers.push_back(t);
    }
  }
  return r;
}

void PhysicsScene::Internals::GatherContacts(PhysicsScene& s) {
  btCollisionDispatcher* d = s.dispatcher.get();
  int count = d->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    // Bullet can keep a manifold for a pair that is near but not touching; without points there is
    // nothing to report.
    if (points == 0) continue;
    auto* ia = PhysicsObjectInfo::Of(m->getBody0());
    auto* ib = PhysicsObjectInfo::Of(m->getBody1());
    if (!ia || !ib) continue;
    assert(ia->scene == &s && ib->scene == &s);
    // The first point stands for the whole manifold: its child indices choose the colliders, and
    // its position, normal and distance fill the report.
    const btManifoldPoint& pt = m->getContactPoint(0);
    Collider* ca = ia->ColliderAt(pt.m_index0);
    Collider* cb = ib->ColliderAt(pt.m_index1);
    if (!ca || !cb) continue;
    btVector3 impulse(0, 0, 0);
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& q = m->getContactPoint(k);
      // The normal points from B towards A, so the sum is the impulse that A receives.
      impulse += q.m_normalWorldOnB * q.getAppliedImpulse();
    }
    // The pair was already reported, by an earlier sub-step or another manifold. Only the impulse
    // accumulates; point, normal, count and velocity stay those of the first contact. The sign
    // flips when the pair comes in the other order: a stored (0,3,0) and a swapped (0,-2,0) make
    // (0,5,0).
    if (Report* found = s.reports->Find(ca, cb)) {
      found->impulse += found->a == ca ? impulse : -impulse;
      continue;
    }
    Report r;
    r.a = ca;
    r.b = cb;
    r.recordA = ca->record;
    r.recordB = cb->record;
    r.trigger = ca->isTrigger || cb->isTrigger || ia->trigger || ib->trigger;
    r.contactCount = points;
    r.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
    r.normalOnB = pt.m_normalWorldOnB;
    r.separation = pt.getDistance();
    // B's velocity as seen from A; collisionFor negates it for B's side.
    r.relativeVelocity = PointVelocity(ib, r.point) - PointVelocity(ia, r.point);
    r.impulse = impulse;
    s.reports->Add(r);
  }
}

namespace {
// Calls fn on each receiver of `self` (side 0: the report's a, else b) cached on its record. The
// receivers are copied first since one may add components while it runs; when one makes or
// destroys a component, the rest are checked against the record again, and the report ends when
// its collider has gone.
template <class R, class F>
void Deliver(PhysicsScene& s, const Report& report, int side, std::vector<R*>& calls, F&& fn) {
  int record = side == 0 ? report.recordA : report.recordB;
  const auto& cached = ReceiversOf(PhysicsScene::Internals::ResolvedRecord(s, record), (R*)nullptr);
  // The copy is needed because resolving the record again clears and refills the list that
  // `cached` refers to.
  calls.assign(cached.begin(), cached.end());
  uint64_t generation = PhysicsPending::Get().generation;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (PhysicsPending::Get().generation != generation) {
      // Must come before the record is resolved again: with a collider gone, its record may no
      // longer stand for it.
      if (!report.a || !report.b) return;
      const auto& now = ReceiversOf(PhysicsScene::Internals::ResolvedRecord(s, record), (R*)nullptr);
      if (std::find(now.begin(), now.end(), calls[i]) == now.end()) continue;
    }
    Guarded([&] { fn(calls[i]); });
  }
}
}  // namespace

// Two passes: this step's reports give enter or stay, then the previous step's reports with no
// match now give exit.
void PhysicsScene::Internals::Dispatch(PhysicsScene& s) {
  ContactReports& now = *s.reports;
  ContactReports& before = *s.previousReports;
  s.dispatching = true;
  // The collision as one side sees it; without a report's contact (an exit) only who touched.
  auto collisionFor = [&](const Report& r, int side, bool withContact, Collision& c) {
    Collider* self = side == 0 ? r.a : r.b;
    Collider* other = side == 0 ? r.b : r.a;
    const ColliderRecord& mine = ResolvedRecord(s, side == 0 ? r.recordA : r.recordB);
    c.thisCollider = c.contact.thisCollider = self;
    c.thisRigidbody = mine.rigidBody;
    c.thisArticulationBody = mine.articulationBody;
    const ColliderRecord& theirs = ResolvedRecord(s, side == 0 ? r.recordB : r.recordA);
    c.collider = c.contact.otherCollider = other;
    c.rigidbody = theirs.rigidBody;
    c.articulationBody = theirs.articulationBody;
    if (!withContact) return;
    // Vectors are stored as side 0 sees them, so an impulse of (0,5,0) reaches side 1 as (0,-5,0).
    float sign = side == 0 ? 1.0f : -1.0f;
    c.relativeVelocity = FromBt(r.relativeVelocity * sign);
    c.impulse = FromBt(r.impulse * sign);
    c.contactCount = r.contactCount;
    c.contact.point = FromBt(r.point);
    c.contact.normal = FromBt(r.normalOnB * sign);
    c.contact.separation = r.separation;
  };
  // Reports of this step by index (a receiver may null one, by destroying a collider, but adds none).
  for (size_t i = 0; i < now.Size(); ++i) {
    const Report& r = now[i];
    if (!r.a || !r.b) continue;
    const Report* previous = before.Find(r.a, r.b);
    // A pair that switched between collision and trigger counts as new: it gets an enter of the
    // new kind here and an exit of the old kind in the second pass. Decided once, so both sides
    // get the same kind of call.
    bool entering = !(previous && previous->trigger == r.trigger);
    // The colliders are tested again before the second side, because a receiver on the first may
    // have destroyed one.
    for (int side = 0; side < 2 && r.a && r.b; ++side) {
      if (r.trigger) {
        Collider* other = side == 0 ? r.b : r.a;
        Deliver(s, r, side, s.triggerCalls, [&](ITriggerReceiver* t) {
          if (entering)
            t->OnTriggerEnter(other);
          else
            t->OnTriggerStay(other);
        });
      } else {
        Collision c;
        collisionFor(r, side, true, c);
        Deliver(s, r, side, s.collisionCalls, [&](ICollisionReceiver* t) {
          if (entering)
            t->OnCollisionEnter(c);
          else
            t->OnCollisionStay(c);
        });
      }
    }
  }
  for (size_t i = 0; i < before.Size(); ++i) {
    const Report& p = before[i];
    if (!p.a || !p.b) continue;
    // Still touching in the same way, so the first pass has already delivered a stay.
    if (const Report* current = now.Find(p.a, p.b); current && current->trigger == p.trigger) continue;
    for (int side = 0; side < 2 && p.a && p.b; ++side) {
      if (p.trigger) {
        Collider* other = side == 0 ? p.b : p.a;
        Deliver(s, p, side, s.triggerCalls, [&](ITriggerReceiver* t) { t->OnTriggerExit(other); });
      } else {
        Collision c;
        collisionFor(p, side, false, c);
        Deliver(s, p, side, s.collisionCalls, [&](ICollisionReceiver* t) { t->OnCollisionExit(c); });
      }
    }
  }
  s.dispatching = false;
}
