#include "engine/physics/PhysicsScene.h"

#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/ITriggerReceiver.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSceneInternals.h"
#include "engine/physics/RigidBody.h"

// One touching pair of colliders in a step, as first seen.
struct PhysicsScene::Report {
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool trigger = false;
  int contactCount = 0;
  btVector3 point{0, 0, 0};
  btVector3 normalOnB{0, 0, 0};  // from b towards a
  btVector3 relativeVelocity{0, 0, 0};  // b's velocity relative to a's
  btVector3 impulse{0, 0, 0};  // on a
  float separation = 0;
  bool Same(const Collider* x, const Collider* y) const { return (a == x && b == y) || (a == y && b == x); }
};

namespace {
// Broadphase filter: Bullet's group test plus the layer-collision matrix.
struct LayerFilter : public btOverlapFilterCallback {
  PhysicsScene* scene;
  explicit LayerFilter(PhysicsScene* s) : scene(s) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* i0 = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* i1 = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!i0 || !i1) return true;
    return (scene->LayerCollisionMask(i0->layer) >> (i1->layer & 31)) & 1u;
  }
};

btVector3 PointVelocity(const PhysicsObjectInfo* info, const btVector3& p) {
  if (!info || (!info->rigidBody && !info->articulationBody)) return btVector3(0, 0, 0);
  return info->preLinear + info->preAngular.cross(p - info->preCom);
}

RigidBody* RigidOf(Collider* c) { return c ? c->AttachedRigidbody() : nullptr; }
ArticulationBody* ArtOf(Collider* c) { return c ? c->AttachedArticulationBody() : nullptr; }
Node* BodyNode(Collider* c) {
  if (auto* r = RigidOf(c)) return r->GetNode();
  if (auto* a = ArtOf(c)) return a->GetNode();
  return nullptr;
}

// Calls fn on every receiver of type R on the collider's node and on its body's node.
template <class R, class F>
void ForEachReceiver(Collider* c, F&& fn) {
  Node* nodes[2] = {c->GetNode(), BodyNode(c)};
  if (nodes[1] == nodes[0]) nodes[1] = nullptr;
  // Receivers are gathered first, since a receiver may add components while it runs.
  std::vector<R*> found;
  for (Node* n : nodes)
    if (n)
      for (auto& comp : n->Components())
        if (auto* r = dynamic_cast<R*>(comp.get())) found.push_back(r);
  for (R* r : found) {
    try {
      fn(r);
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Exception(std::string("unknown exception in a contact report"));
    }
  }
}
}  // namespace

PhysicsScene::PhysicsScene() {
  for (auto& m : layerMasks) m = kAllLayers;
  CreateWorld();
}

void PhysicsScene::CreateWorld() {
  configuration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btMultiBodyConstraintSolver>();
  world = std::make_unique<btMultiBodyDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
  filter = std::make_unique<LayerFilter>(this);
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  appliedGravity = gravity;
  appliedSleepEnabled = sleepEnabled;
  appliedSleepThreshold = sleepThreshold;
  appliedSleepTime = sleepTime;
  world->setGravity(ToBt(gravity));
  world->getSolverInfo().m_numIterations = solverIterations;
  // The multibody solver drops the split-impulse share of position recovery, which left joints
  // held past their limits (and deep contacts unresolved); recover positions in the main solve.
  world->getSolverInfo().m_splitImpulse = false;
  // One friction row per direction instead of the implicit cone: the cone's extra work was the
  // largest single cost of a man lying on the course.
  world->getSolverInfo().m_solverMode |= SOLVER_DISABLE_IMPLICIT_CONE_FRICTION;
}

PhysicsScene::~PhysicsScene() {
  // Bodies and colliders outlive the world only as plain components.
  articulations.clear();
  for (RigidBody* rb : rigidBodies) {
    Internals::ReleaseRigidBody(rb);
    rb->scene = nullptr;
  }
  for (Collider* c : colliders) {
    Internals::ReleaseStatic(c);
    c->scene = nullptr;
    c->holder = nullptr;
  }
  for (ArticulationBody* b : articulationBodies) {
    b->scene = nullptr;
    b->articulation = nullptr;
  }
  world.reset();
}

PhysicsScene& PhysicsScene::Default() {
  // Never destroyed: components may outlive static destruction order.
  static PhysicsScene* scene = new PhysicsScene();
  return *scene;
}

PhysicsScene& PhysicsScene::Of(const Node* node) {
  if (node)
    if (auto* s = node->GetComponentInParent<PhysicsScene>()) return *s;
  return Default();
}

void PhysicsScene::IgnoreLayerCollision(int a, int b, bool ignore) {
  a &= 31;
  b &= 31;
  if (ignore) {
    layerMasks[a] &= ~(1u << b);
    layerMasks[b] &= ~(1u << a);
  } else {
    layerMasks[a] |= 1u << b;
    layerMasks[b] |= 1u << a;
  }
}
bool PhysicsScene::GetIgnoreLayerCollision(int a, int b) const { return !((layerMasks[a & 31] >> (b & 31)) & 1u); }

// ---------------------------------------------------------------- sync

void PhysicsScene::Internals::SyncPending() {
  auto& p = PhysicsPending::Get();
  if (p.Empty()) return;
  // Bodies first, so that colliders find the body they belong to already placed.
  for (size_t i = 0; i < p.rigidBodies.size();) {
    RigidBody* rb = p.rigidBodies[i];
    if (!rb->GetNode()) {
      ++i;
      continue;
    }
    PhysicsScene& s = Of(rb->GetNode());
    rb->scene = &s;
    rb->dirty = true;
    s.rigidBodies.push_back(rb);
    s.dirty = true;
    p.rigidBodies.erase(p.rigidBodies.begin() + (long)i);
  }
  for (size_t i = 0; i < p.articulationBodies.size();) {
    ArticulationBody* ab = p.articulationBodies[i];
    if (!ab->GetNode()) {
      ++i;
      continue;
    }
    PhysicsScene& s = Of(ab->GetNode());
    ab->scene = &s;
    s.articulationBodies.push_back(ab);
    s.dirty = s.structureDirty = true;
    p.articulationBodies.erase(p.articulationBodies.begin() + (long)i);
  }
  for (size_t i = 0; i < p.colliders.size();) {
    Collider* c = p.colliders[i];
    if (!c->GetNode()) {
      ++i;
      continue;
    }
    PhysicsScene& s = Of(c->GetNode());
    c->scene = &s;
    s.colliders.push_back(c);
    p.colliders.erase(p.colliders.begin() + (long)i);
    c->MarkChanged();
  }
}

void PhysicsScene::Sync() {
  Internals::SyncPending();
  if (!dirty) return;
  dirty = false;
  if (structureDirty) Internals::RebuildArticulations(*this);
  for (auto& a : articulations)
    if (a->dirty) Internals::RebuildArticulations(*this);
  for (RigidBody* rb : rigidBodies)
    if (rb->dirty) rb->Build();
  if (!dirtyStatic.empty()) {
    auto list = std::move(dirtyStatic);
    dirtyStatic.clear();
    for (Collider* c : list) Internals::BuildStatic(c);
  }
  Internals::WakeAll(*this);
}

void PhysicsScene::Internals::WakeAll(PhysicsScene& s) {
  for (auto& a : s.articulations) a->WakeUp();
}

void PhysicsScene::Internals::RebuildArticulations(PhysicsScene& s) {
  s.structureDirty = false;
  // Roots now: the top-most active body above each active body.
  std::vector<ArticulationBody*> roots;
  for (ArticulationBody* b : s.articulationBodies) {
    if (!b->enabled || !b->GetNode()->ActiveInHierarchy()) continue;
    ArticulationBody* top = b;
    for (Node* n = b->GetNode()->Parent(); n; n = n->Parent())
      if (auto* above = n->GetComponent<ArticulationBody>())
        if (above->enabled) top = above;
    if (std::find(roots.begin(), roots.end(), top) == roots.end()) roots.push_back(top);
  }
  struct Plan {
    ArticulationBody* root;
    std::vector<ArticulationBody*> bodies;
    std::vector<int> parents;
    Articulation* keep = nullptr;
  };
  std::vector<Plan> plans;
  for (ArticulationBody* r : roots) {
    Plan p;
    p.root = r;
    Articulation::Collect(r, p.bodies, p.parents);
    for (auto& a : s.articulations) {
      if (a->root != r || a->dirty || a->links.size() != p.bodies.size()) continue;
      bool same = true;
      for (size_t i = 0; i < p.bodies.size() && same; ++i)
        same = a->links[i].body == p.bodies[i] && a->links[i].parent == p.parents[i];
      if (same) p.keep = a.get();
    }
    plans.push_back(std::move(p));
  }
  // State of everything that is about to be rebuilt, taken before any multibody goes.
  std::vector<Articulation::Carried> carried;
  std::vector<std::unique_ptr<Articulation>> kept, dropped;
  for (auto& a : s.articulations) {
    bool isKept = false;
    for (auto& p : plans)
      if (p.keep == a.get()) isKept = true;
    if (isKept) {
      kept.push_back(std::move(a));
    } else {
      a->Capture(carried);
      dropped.push_back(std::move(a));
    }
  }
  s.articulations.clear();
  for (auto& a : dropped) a->Release();
  dropped.clear();
  for (auto& p : plans) {
    if (p.keep) {
      for (auto& k : kept)
        if (k.get() == p.keep) s.articulations.push_back(std::move(k));
      continue;
    }
    auto a = std::make_unique<Articulation>(&s, p.root);
    a->Build(p.bodies, p.parents, carried);
    s.articulations.push_back(std::move(a));
  }
  // Bodies outside every articulation now (inactive ones) keep no link.
  for (ArticulationBody* b : s.articulationBodies) {
    bool inOne = false;
    for (auto& a : s.articulations)
      if (b->articulation == a.get()) inOne = true;
    if (!inOne) {
      b->articulation = nullptr;
      b->linkIndex = -1;
    }
  }
}

void PhysicsScene::Internals::ValidateStructure(PhysicsScene& s) {
  // A raw SetParent sends no notice: compare each link's nearest body above with the one it was
  // built with.
  for (auto& a : s.articulations) {
    for (size_t i = 0; i < a->links.size() && !s.structureDirty; ++i) {
      ArticulationBody* b = a->links[i].body;
      ArticulationBody* above = nullptr;
      for (Node* n = b->GetNode()->Parent(); n && !above; n = n->Parent())
        if (auto* c = n->GetComponent<ArticulationBody>())
          if (c->enabled) above = c;
      if (i == 0 ? above != nullptr : above != a->links[a->links[i].parent].body) s.structureDirty = true;
    }
  }
  if (s.structureDirty) s.dirty = true;
  for (Collider* c : s.colliders)
    if (c->appliedEnabled != c->enabled) c->MarkChanged();
}

void PhysicsScene::Internals::BuildStatic(Collider* c) {
  ReleaseStatic(c);
  PhysicsScene* s = c->scene;
  if (!s || !c->GetNode()) return;
  RigidBody* rb;
  ArticulationBody* ab;
  FindBody(c->GetNode(), rb, ab);
  if (rb || ab) return;
  c->holder = nullptr;
  c->appliedEnabled = c->enabled;
  if (!c->IsActiveAndEnabled()) return;
  Collider::ShapePose pose;
  c->staticShape = c->BuildShape(c->GetNode()->LocalToWorldMatrix(), pose);
  if (!c->staticShape) return;
  c->staticInfo = std::make_unique<PhysicsObjectInfo>();
  c->staticInfo->scene = s;
  c->staticInfo->colliders = {c};
  c->staticInfo->layer = c->GetNode()->layer;
  c->staticInfo->trigger = c->isTrigger;
  c->staticObject = std::make_unique<btCollisionObject>();
  c->staticObject->setCollisionShape(c->staticShape.get());
  c->staticObject->setWorldTransform(ToBtTransform(pose.position, pose.rotation));
  c->staticObject->setFriction(c->friction);
  c->staticObject->setRestitution(c->restitution);
  c->staticObject->setUserPointer(c->staticInfo.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c->staticObject->setCollisionFlags(flags);
  // As Bullet marks its static rigid bodies: a pair of a static object and a sleeping body is then
  // skipped by the narrow phase; awake bodies collide with it as before.
  c->staticObject->setActivationState(ISLAND_SLEEPING);
  s->world->addCollisionObject(c->staticObject.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void PhysicsScene::Internals::ReleaseStatic(Collider* c) {
  if (c->staticObject && c->scene && c->scene->world) {
    c->scene->world->removeCollisionObject(c->staticObject.get());
    WakeAll(*c->scene);
  }
  c->staticObject.reset();
  c->staticShape.reset();
  c->staticInfo.reset();
}

void PhysicsScene::Internals::ReleaseRigidBody(RigidBody* rb) { rb->Release(); }

namespace {
void Drop(std::vector<Collider*>& list, Collider* c, bool& found) {
  for (auto& x : list)
    if (x == c) {
      x = nullptr;
      found = true;
    }
}
}  // namespace

void PhysicsScene::Internals::Forget(Collider* c) {
  PhysicsScene* s = c->scene;
  if (!s) return;
  // Released while the collider still knows its world, so that its object leaves the broadphase.
  ReleaseStatic(c);
  c->scene = nullptr;
  c->holder = nullptr;
  // Bodies that were built with it keep no pointer to it and rebuild before the next use.
  for (RigidBody* rb : s->rigidBodies) {
    bool found = false;
    if (rb->info) Drop(rb->info->colliders, c, found);
    if (rb->shapes) Drop(rb->shapes->solid, c, found);
    for (auto& t : rb->triggers) Drop(t->info->colliders, c, found);
    if (found) rb->dirty = s->dirty = true;
  }
  for (auto& a : s->articulations) {
    bool found = false;
    for (auto& l : a->links) {
      if (l.info) Drop(l.info->colliders, c, found);
      Drop(l.shapes.solid, c, found);
    }
    for (auto& t : a->triggers) Drop(t.info->colliders, c, found);
    if (found) {
      a->dirty = true;
      s->dirty = s->structureDirty = true;
    }
  }
  PhysicsPending::Remove(s->colliders, c);
  PhysicsPending::Remove(s->dirtyStatic, c);
  for (auto* list : {&s->reports, &s->previousReports})
    for (auto& r : *list) {
      if (r.a == c) r.a = nullptr;
      if (r.b == c) r.b = nullptr;
    }
}

void PhysicsScene::Internals::Forget(RigidBody* rb) {
  PhysicsScene* s = rb->scene;
  if (!s) return;
  rb->Release();
  WakeAll(*s);
  rb->scene = nullptr;
  PhysicsPending::Remove(s->rigidBodies, rb);
  for (Collider* c : s->colliders)
    if (c->holder == rb) {
      c->holder = nullptr;
      MarkStaticDirty(c);
    }
}

void PhysicsScene::Internals::Forget(ArticulationBody* b) {
  PhysicsScene* s = b->scene;
  if (!s) return;
  if (b->articulation) {
    // Its state goes with it; the rest of the articulation is rebuilt without it.
    b->articulation->dirty = true;
    for (auto& l : b->articulation->links)
      if (l.body == b) l.body = nullptr;
  }
  PhysicsPending::Remove(s->articulationBodies, b);
  b->scene = nullptr;
  b->articulation = nullptr;
  s->dirty = s->structureDirty = true;
  for (Collider* c : s->colliders)
    if (c->holder == b) {
      c->holder = nullptr;
      MarkStaticDirty(c);
    }
}

void PhysicsScene::Internals::MarkDirty(PhysicsScene* s) {
  if (s) s->dirty = true;
}
void PhysicsScene::Internals::MarkStructureDirty(PhysicsScene* s) {
  if (s) s->dirty = s->structureDirty = true;
}
void PhysicsScene::Internals::MarkStaticDirty(Collider* c) {
  PhysicsScene* s = c->scene;
  if (!s) return;
  if (std::find(s->dirtyStatic.begin(), s->dirtyStatic.end(), c) == s->dirtyStatic.end()) s->dirtyStatic.push_back(c);
  s->dirty = true;
}

// ---------------------------------------------------------------- step

void PhysicsScene::Step(float dt) {
  Internals::SyncPending();
  Internals::ValidateStructure(*this);
  Sync();
  float total = dt * timeScale;
  int n = std::max(1, subSteps);
  float h = total / (float)n;
  if (!(h > 0)) return;
  if (!(gravity == appliedGravity)) {
    world->setGravity(ToBt(gravity));
    appliedGravity = gravity;
    Internals::WakeAll(*this);
  }
  if (sleepEnabled != appliedSleepEnabled || sleepThreshold != appliedSleepThreshold || sleepTime != appliedSleepTime) {
    appliedSleepEnabled = sleepEnabled;
    appliedSleepThreshold = sleepThreshold;
    appliedSleepTime = sleepTime;
    for (auto& a : articulations) a->ApplySleepSettings();
  }
  world->getSolverInfo().m_numIterations = std::max(1, solverIterations);
  stepping = true;
  reports.clear();
  for (RigidBody* rb : rigidBodies) Internals::BeginKinematic(rb);
  // Articulations Bullet simulated at some sub-step of this step; a sleeping one keeps its pose.
  moved.assign(articulations.size(), false);
  for (int k = 0; k < n; ++k) {
    for (RigidBody* rb : rigidBodies) Internals::PreSubStep(rb, (float)(k + 1) / (float)n);
    for (auto& a : articulations) {
      if (!a->multiBody || a->Asleep()) continue;
      a->SnapshotVelocities();
      a->ApplyPendingForces();
      a->ApplyJointFriction(h);
      a->SyncTriggers();
    }
    world->stepSimulation(h, 0, h);
    for (RigidBody* rb : rigidBodies) Internals::PostSubStep(rb);
    for (size_t i = 0; i < articulations.size(); ++i) {
      Articulation& a = *articulations[i];
      if (!a.multiBody || !a.AfterSubStep()) continue;
      moved[i] = true;
      a.ClampVelocities();
      a.InvalidateKinematics();
    }
    Internals::GatherContacts(*this);
  }
  for (RigidBody* rb : rigidBodies) Internals::EndStep(rb);
  for (size_t i = 0; i < articulations.size(); ++i) {
    Articulation& a = *articulations[i];
    if (!a.multiBody) continue;
    a.ClearPendingForces();
    if (moved[i])
      a.UpdateKinematics(true);
    else
      a.WriteNodes();
  }
  simulatedTime += total;
  stepping = false;
  Internals::Dispatch(*this);
}

void PhysicsScene::Internals::GatherContacts(PhysicsScene& s) {
  btCollisionDispatcher* d = s.dispatcher.get();
  int count = d->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    auto* ia = PhysicsObjectInfo::Of(m->getBody0());
    auto* ib = PhysicsObjectInfo::Of(m->getBody1());
    if (!ia || !ib) continue;
    const btManifoldPoint& pt = m->getContactPoint(0);
    Collider* ca = ia->ColliderAt(pt.m_index0);
    Collider* cb = ib->ColliderAt(pt.m_index1);
    if (!ca || !cb) continue;
    btVector3 impulse(0, 0, 0);
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& q = m->getContactPoint(k);
      impulse += q.m_normalWorldOnB * q.getAppliedImpulse();
    }
    Report* found = nullptr;
    for (auto& r : s.reports)
      if (r.Same(ca, cb)) found = &r;
    if (found) {
      found->impulse += found->a == ca ? impulse : -impulse;
      continue;
    }
    Report r;
    r.a = ca;
    r.b = cb;
    r.trigger = ca->isTrigger || cb->isTrigger || ia->trigger || ib->trigger;
    r.contactCount = points;
    r.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
    r.normalOnB = pt.m_normalWorldOnB;
    r.separation = pt.getDistance();
    r.relativeVelocity = PointVelocity(ib, r.point) - PointVelocity(ia, r.point);
    r.impulse = impulse;
    s.reports.push_back(r);
  }
}

void PhysicsScene::Internals::Dispatch(PhysicsScene& s) {
  // Reports are copied: receivers may step nothing, but they may destroy or add colliders.
  std::vector<Report> now = s.reports;
  std::vector<Report> before = s.previousReports;
  s.previousReports = s.reports;
  auto wasBefore = [&](const Report& r) {
    for (const Report& p : before)
      if (p.Same(r.a, r.b) && p.trigger == r.trigger) return true;
    return false;
  };
  auto isNow = [&](const Report& p) {
    for (const Report& r : now)
      if (r.Same(p.a, p.b) && p.trigger == r.trigger) return true;
    return false;
  };
  auto collisionFor = [](const Report& r, bool sideA, Collision& c) {
    Collider* self = sideA ? r.a : r.b;
    Collider* other = sideA ? r.b : r.a;
    c.thisCollider = self;
    c.collider = other;
    c.thisRigidbody = RigidOf(self);
    c.thisArticulationBody = ArtOf(self);
    c.rigidbody = RigidOf(other);
    c.articulationBody = ArtOf(other);
    btVector3 n = sideA ? r.normalOnB : -r.normalOnB;
    c.relativeVelocity = FromBt(sideA ? r.relativeVelocity : -r.relativeVelocity);
    c.impulse = FromBt(sideA ? r.impulse : -r.impulse);
    c.contactCount = r.contactCount;
    c.contact.point = FromBt(r.point);
    c.contact.normal = FromBt(n);
    c.contact.thisCollider = self;
    c.contact.otherCollider = other;
    c.contact.separation = r.separation;
  };
  // Every report looks its colliders up again in the live list, since a receiver may have
  // destroyed one meanwhile.
  auto alive = [&](const Report& r) {
    for (const Report& x : s.previousReports)
      if (x.Same(r.a, r.b)) return x.a && x.b;
    return false;
  };
  for (const Report& r : now) {
    if (!r.a || !r.b) continue;
    bool entering = !wasBefore(r);
    for (int side = 0; side < 2; ++side) {
      if (!alive(r)) break;
      Collider* self = side == 0 ? r.a : r.b;
      Collider* other = side == 0 ? r.b : r.a;
      if (r.trigger) {
        ForEachReceiver<ITriggerReceiver>(self, [&](ITriggerReceiver* t) {
          if (entering)
            t->OnTriggerEnter(other);
          else
            t->OnTriggerStay(other);
        });
      } else {
        Collision c;
        collisionFor(r, side == 0, c);
        ForEachReceiver<ICollisionReceiver>(self, [&](ICollisionReceiver* t) {
          if (entering)
            t->OnCollisionEnter(c);
          else
            t->OnCollisionStay(c);
        });
      }
    }
  }
  for (const Report& p : before) {
    if (!p.a || !p.b || isNow(p)) continue;
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? p.a : p.b;
      Collider* other = side == 0 ? p.b : p.a;
      if (p.trigger) {
        ForEachReceiver<ITriggerReceiver>(self, [&](ITriggerReceiver* t) { t->OnTriggerExit(other); });
      } else {
        Collision c;
        c.thisCollider = c.contact.thisCollider = self;
        c.collider = c.contact.otherCollider = other;
        c.thisRigidbody = RigidOf(self);
        c.thisArticulationBody = ArtOf(self);
        c.rigidbody = RigidOf(other);
        c.articulationBody = ArtOf(other);
        ForEachReceiver<ICollisionReceiver>(self, [&](ICollisionReceiver* t) { t->OnCollisionExit(c); });
      }
    }
  }
}

// ---------------------------------------------------------------- queries

namespace {
bool AcceptsTriggers(const PhysicsScene& s, PhysicsScene::QueryTriggers t) {
  return t == PhysicsScene::QueryTriggers::Collide || (t == PhysicsScene::QueryTriggers::UseGlobal && s.queriesHitTriggers);
}

// Keeps the nearest hit of every collider.
struct HitList {
  std::vector<RaycastHit>* hits;
  uint32_t mask;
  bool triggers;
  PhysicsScene::ColliderFilter filter = nullptr;
  bool Accept(Collider* c) const {
    if (!c || !c->GetNode()) return false;
    if (c->isTrigger && !triggers) return false;
    if (filter && !filter(*c)) return false;
    return (mask >> (c->GetNode()->layer & 31)) & 1u;
  }
  void Add(Collider* c, float distance, const btVector3& point, const btVector3& normal, int triangle) {
    for (auto& h : *hits)
      if (h.collider == c) {
        if (distance < h.distance) {
          h.distance = distance;
          h.point = FromBt(point);
          h.normal = FromBt(normal);
          h.triangleIndex = triangle;
        }
        return;
      }
    RaycastHit h;
    h.collider = c;
    h.rigidbody = c->AttachedRigidbody();
    h.articulationBody = c->AttachedArticulationBody();
    h.distance = distance;
    h.point = FromBt(point);
    h.normal = FromBt(normal);
    h.triangleIndex = triangle;
    hits->push_back(h);
  }
};

int ChildOrTriangle(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

struct RayAll : public btCollisionWorld::RayResultCallback {
  HitList list;
  btVector3 from, to;
  float length;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!info) return false;
    if (!list.triggers && info->trigger) return false;
    if (!list.filter) return true;
    // The shape test is the cost: an object none of whose colliders can count is not tested.
    for (Collider* c : info->colliders)
      if (c && list.filter(*c)) return true;
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    auto* info = PhysicsObjectInfo::Of(r.m_collisionObject);
    int index = ChildOrTriangle(r.m_localShapeInfo);
    Collider* c = info->ColliderAt(index);
    if (!list.Accept(c)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 p = from.lerp(to, r.m_hitFraction);
    bool mesh = !c->IsConvex();
    list.Add(c, r.m_hitFraction * length, p, n.normalized(), mesh ? index : -1);
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;
  }
};

struct SweepAll : public btCollisionWorld::ConvexResultCallback {
  HitList list;
  float length;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = PhysicsObjectInfo::Of(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!info) return false;
    return list.triggers || !info->trigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    auto* info = PhysicsObjectInfo::Of(r.m_hitCollisionObject);
    int index = ChildOrTriangle(r.m_localShapeInfo);
    Collider* c = info->ColliderAt(index);
    if (!list.Accept(c)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    list.Add(c, r.m_hitFraction * length, r.m_hitPointLocal, n.normalized(), !c->IsConvex() ? index : -1);
    return m_closestHitFraction;
  }
};

struct OverlapAll : public btCollisionWorld::ContactResultCallback {
  HitList list;
  const btCollisionObject* probe;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o == probe) return false;
    auto* info = PhysicsObjectInfo::Of(o);
    if (!info) return false;
    return list.triggers || !info->trigger;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    auto* info = PhysicsObjectInfo::Of(other);
    if (!info) return 0;
    Collider* c = info->ColliderAt(probeFirst ? index1 : index0);
    if (!list.Accept(c)) return 0;
    btVector3 n = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    list.Add(c, 0, probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA(), n, -1);
    return 0;
  }
};

void SortByDistance(std::vector<RaycastHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}
}  // namespace

int PhysicsScene::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                             uint32_t layerMask, QueryTriggers triggers, ColliderFilter filter) {
  hits.clear();
  Sync();
  Vector3 dir = direction.Normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0)) return 0;
  maxDistance = std::min(maxDistance, kInfinity);
  RayAll cb;
  cb.list = {&hits, layerMask, AcceptsTriggers(*this, triggers), filter};
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * maxDistance);
  cb.length = maxDistance;
  // Exact hits on round shapes (the default ray test lands millimetres off on capsules).
  cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world->rayTest(cb.from, cb.to, cb);
  SortByDistance(hits);
  return (int)hits.size();
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
  std::vector<RaycastHit> hits;
  if (RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers) == 0) return false;
  hit = hits[0];
  return true;
}

int PhysicsScene::SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& hits,
                                float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  hits.clear();
  Sync();
  Vector3 dir = direction.Normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0) || !(radius > 0)) return 0;
  maxDistance = std::min(maxDistance, kInfinity);
  bool withTriggers = AcceptsTriggers(*this, triggers);
  btSphereShape sphere(radius);
  // Colliders the sphere already overlaps at the start count as hits at distance 0.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));
  OverlapAll overlap;
  overlap.list = {&hits, layerMask, withTriggers, nullptr};
  overlap.probe = &probe;
  world->contactTest(&probe, overlap);
  std::vector<RaycastHit> swept;
  SweepAll cb;
  cb.list = {&swept, layerMask, withTriggers, nullptr};
  cb.length = maxDistance;
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
  world->convexSweepTest(&sphere, from, to, cb, 0);
  for (auto& h : swept) {
    bool seen = false;
    for (auto& o : hits)
      if (o.collider == h.collider) seen = true;
    if (!seen) hits.push_back(h);
  }
  SortByDistance(hits);
  return (int)hits.size();
}

bool PhysicsScene::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> hits;
  if (SphereCastAll(origin, radius, direction, hits, maxDistance, layerMask, triggers) == 0) return false;
  hit = hits[0];
  return true;
}
