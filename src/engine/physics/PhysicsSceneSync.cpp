// Registration of components in their scene, rebuilds of what changed, static colliders, and what
// the scene forgets when a component goes.
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include <algorithm>
#include <cassert>
#include <span>

#include "engine/Node.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsSceneInternals.h"
#include "engine/physics/RigidBody.h"

// Moves components from the pending lists into their scene and keeps Bullet's world in step with
// them. Changes mostly just set flags (dirty, structureDirty, the dirtyStatic list), and Sync
// later turns these into rebuilds: articulations first, then rigid bodies, then static colliders.
// ValidateStructure finds changes that set no flag. The Forget overloads undo a registration and
// mark whatever used the component for rebuilding. A collider's state sits in a reusable slot of
// its scene, so its scene pointer and record index must be set and cleared together.
void PhysicsScene::Internals::SyncPending() {
  auto& p = PhysicsPending::Get();
  if (p.Empty()) return;
  // Bodies first, so that colliders find the body they belong to already placed.
  for (size_t i = 0; i < p.rigidBodies.size();) {
    RigidBody* rb = p.rigidBodies[i];
    // A component without a node stays pending. The index advances only in that case, since
    // erasing moves the next entry into the current place: with A (no node), B, C, both B and C
    // are taken at index 1.
    if (!rb->GetNode()) {
      ++i;
      continue;
    }
    PhysicsScene& s = Of(rb->GetNode());
    NewRecord(s, rb);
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
    assert(!ab->scene || ab->scene == &s);
    ab->scene = &s;
    s.articulationBodies.push_back(ab);
    // A new body can change which links an articulation has, so the flag for the whole structure
    // is needed, not just dirty.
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
    // A body may have collected it already (into the body's scene, which is the node's scene).
    assert(!c->scene || c->scene == &s);
    // NewRecord asserts that the collider has no scene, so one that a body has already collected
    // must skip it. It still has to enter s.colliders here, because Collected leaves that to this
    // loop for pending colliders.
    if (!c->scene) NewRecord(s, c);
    s.colliders.push_back(c);
    p.colliders.erase(p.colliders.begin() + (long)i);
    c->MarkChanged();
  }
}

void PhysicsScene::Sync() {
  Internals::SyncPending();
  if (!dirty) return;
  // Cleared before the work, so that a mark set during the rebuilds survives until the next call.
  dirty = false;
  if (structureDirty) Internals::RebuildArticulations(*this);
  for (auto& a : articulations)
    if (a->dirty) Internals::RebuildArticulations(*this);
  for (RigidBody* rb : rigidBodies)
    if (Internals::IsDirty(rb)) Internals::Build(rb);
  if (!dirtyStatic.empty()) {
    // The list is moved out first, so a collider marked while this loop runs goes into a new list
    // and not into the one being walked.
    auto list = std::move(dirtyStatic);
    dirtyStatic.clear();
    for (Collider* c : list) Internals::BuildStatic(c);
  }
  Internals::WakeAll(*this);
}

// Rigid bodies need no waking, as RigidBody::Build turns their deactivation off.
void PhysicsScene::Internals::WakeAll(PhysicsScene& s) {
  for (auto& a : s.articulations) a->WakeUp();
}

// Plans the articulations that should exist, keeps those that already match their plan, saves the
// state of the others and releases them, then builds the missing ones from the saved state. Order
// matters: state can be captured only while the old multibodies exist, and they are gone before
// their bodies are built into new ones.
void PhysicsScene::Internals::RebuildArticulations(PhysicsScene& s) {
  s.structureDirty = false;
  RebuildLists& l = *s.rebuildLists;
  // Roots now: the top-most active body above each active body.
  l.roots.clear();
  for (ArticulationBody* b : s.articulationBodies) {
    if (!b->enabled || !b->GetNode()->ActiveInHierarchy()) continue;
    // The walk goes on to the last ancestor instead of stopping at the first, and a disabled body
    // doesn't cut the chain. With A above B above C and only B disabled, C still gets A as its
    // root, while B itself is skipped.
    ArticulationBody* top = b;
    for (Node* n = b->GetNode()->Parent(); n; n = n->Parent())
      if (auto* above = n->GetComponent<ArticulationBody>())
        if (above->enabled) top = above;
    if (std::find(l.roots.begin(), l.roots.end(), top) == l.roots.end()) l.roots.push_back(top);
  }
  // The plan list only grows, which lets the vectors inside it keep their memory. Entries from
  // planCount on are left over from earlier rebuilds and must not be read.
  if (l.plans.size() < l.roots.size()) l.plans.resize(l.roots.size());
  l.planCount = l.roots.size();
  for (size_t k = 0; k < l.planCount; ++k) {
    RebuildLists::Plan& p = l.plans[k];
    p.root = l.roots[k];
    p.keep = nullptr;
    Articulation::Collect(p.root, p.bodies, p.parents);
    for (auto& a : s.articulations) {
      // A dirty articulation is never kept, even if its tree is unchanged; this is how a changed
      // collider forces a rebuild. The size test also keeps the comparison below within the links.
      if (a->root != p.root || a->dirty || a->links.size() != p.bodies.size()) continue;
      bool same = true;
      for (size_t i = 0; i < p.bodies.size() && same; ++i)
        same = a->links[i].body == p.bodies[i] && a->links[i].parent == p.parents[i];
      if (same) p.keep = a.get();
    }
  }
  auto plans = std::span(l.plans.data(), l.planCount);
  // State of everything that is about to be rebuilt, taken before any multibody goes.
  l.carried.clear();
  l.kept.clear();
  l.dropped.clear();
  for (auto& a : s.articulations) {
    bool isKept = false;
    for (auto& p : plans)
      if (p.keep == a.get()) isKept = true;
    if (isKept) {
      // Moving leaves null pointers in s.articulations, which is why the vector is cleared right
      // after the loop and not used before.
      l.kept.push_back(std::move(a));
    } else {
      a->Capture(l.carried);
      l.dropped.push_back(std::move(a));
    }
  }
  s.articulations.clear();
  for (auto& a : l.dropped) a->Release();
  l.dropped.clear();
  // Kept and new articulations are put back in the order of the plans, so the scene's order
  // follows the roots.
  for (auto& p : plans) {
    if (p.keep) {
      for (auto& k : l.kept)
        if (k.get() == p.keep) s.articulations.push_back(std::move(k));
      continue;
    }
    auto a = std::make_unique<Articulation>(&s, p.root);
    a->Build(p.bodies, p.parents, l.carried);
    s.articulations.push_back(std::move(a));
  }
  l.kept.clear();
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

// Catches what was changed without a notice: a node given another parent, or a collider's enabled
// field written directly. Step calls it between SyncPending and Sync, so that what it marks is
// rebuilt before the sub-steps.
void PhysicsScene::Internals::ValidateStructure(PhysicsScene& s) {
#ifndef NDEBUG
  for (RigidBody* rb : s.rigidBodies) assert(rb->scene == &s);
  for (ArticulationBody* b : s.articulationBodies) assert(b->scene == &s && (!b->articulation || b->articulation->scene == &s));
  for (auto& a : s.articulations) assert(a->scene == &s);
#endif
  // A raw SetParent sends no notice: compare each link's nearest body above with the one it was
  // built with.
  for (auto& a : s.articulations) {
    // Stopping once structureDirty is set is more than a shortcut: Forget sets that flag when it
    // nulls a link's body, and the loop would otherwise read the node of a null body.
    for (size_t i = 0; i < a->links.size() && !s.structureDirty; ++i) {
      ArticulationBody* b = a->links[i].body;
      ArticulationBody* above = nullptr;
      for (Node* n = b->GetNode()->Parent(); n && !above; n = n->Parent())
        if (auto* c = n->GetComponent<ArticulationBody>())
          if (c->enabled) above = c;
      // Link 0 is the root and must have no enabled body above it. Any other link must find the
      // body of its parent link: if link 2 was built under link 1 but its node now hangs directly
      // under link 0, above is link 0's body and the structure is marked.
      if (i == 0 ? above != nullptr : above != a->links[a->links[i].parent].body) s.structureDirty = true;
    }
  }
  if (s.structureDirty) s.dirty = true;
  for (Collider* c : s.colliders)
    if (RecordOf(c).appliedEnabled != c->enabled) c->MarkChanged();
}

void PhysicsScene::Internals::BuildStatic(Collider* c) {
  // Released before the checks, so that a collider that now belongs to a body, or is inactive,
  // loses its old static object even though nothing new is built.
  ReleaseStatic(c);
  PhysicsScene* s = c->scene;
  if (!s || !c->GetNode()) return;
  RigidBody* rb;
  ArticulationBody* ab;
  FindBody(c->GetNode(), rb, ab);
  if (rb || ab) return;
  ColliderRecord& r = RecordOf(c);
  r.holder = nullptr;
  // Stored before the early return for inactive colliders; otherwise ValidateStructure would see a
  // difference at every step and mark a disabled collider again and again.
  r.appliedEnabled = c->enabled;
  PhysicsPending::Changed();
  if (!c->IsActiveAndEnabled()) return;
  Collider::ShapePose pose;
  r.staticShape = c->BuildShape(c->GetNode()->LocalToWorldMatrix(), pose);
  if (!r.staticShape) return;
  // The collision object holds only raw pointers to the shape and this info, so the record owns
  // them and must keep them as long as the object.
  r.staticInfo = std::make_unique<PhysicsObjectInfo>();
  r.staticInfo->scene = s;
  r.staticInfo->colliders = {c};
  r.staticInfo->layer = c->GetNode()->layer;
  r.staticInfo->trigger = c->isTrigger;
  r.staticObject = std::make_unique<btCollisionObject>();
  r.staticObject->setCollisionShape(r.staticShape.get());
  r.staticObject->setWorldTransform(ToBtTransform(pose.position, pose.rotation));
  r.staticObject->setFriction(c->friction);
  r.staticObject->setRestitution(c->restitution);
  r.staticObject->setUserPointer(r.staticInfo.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.staticObject->setCollisionFlags(flags);
  // As Bullet marks its static rigid bodies: a pair of a static object and a sleeping body is then
  // skipped by the narrow phase; awake bodies collide with it as before.
  r.staticObject->setActivationState(ISLAND_SLEEPING);
  // The mask leaves out the static group, so static colliders form no pairs with each other.
  s->world->addCollisionObject(r.staticObject.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

// Safe to call when nothing was built. Articulations are woken only if an object really left the
// world, since a sleeping one may have been resting on it. The object goes before the shape and
// info it points to.
void PhysicsScene::Internals::ReleaseStatic(Collider* c) {
  if (!c->scene) return;
  ColliderRecord& r = RecordOf(c);
  if (r.staticObject && c->scene->world) {
    c->scene->world->removeCollisionObject(r.staticObject.get());
    WakeAll(*c->scene);
  }
  r.staticObject.reset();
  r.staticShape.reset();
  r.staticInfo.reset();
}


namespace {
// Entries are nulled instead of erased, so the other colliders keep their index in the list. found
// is only ever set, which lets a caller pass the same flag through several lists.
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
  // This clears c->scene, so from here on the local s is used and RecordOf(c) may no longer be
  // called.
  FreeRecord(*s, c);
  // Bodies that were built with it keep no pointer to it and rebuild before the next use.
  for (RigidBody* rb : s->rigidBodies) {
    bool found = false;
    RigidBodyRecord& r = *RecordOf(rb);
    if (r.info) Drop(r.info->colliders, c, found);
    if (r.shapes) Drop(r.shapes->solid, c, found);
    for (auto& t : r.triggers) Drop(t.info->colliders, c, found);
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
      // Both marks are needed: dirty keeps the articulation from being reused as it is, and
      // structureDirty makes Sync run the rebuild.
      a->dirty = true;
      s->dirty = s->structureDirty = true;
    }
  }
  PhysicsPending::Remove(s->colliders, c);
  PhysicsPending::Remove(s->dirtyStatic, c);
  s->reports->Forget(c);
  s->previousReports->Forget(c);
}

void PhysicsScene::Internals::Forget(RigidBody* rb) {
  PhysicsScene* s = rb->scene;
  if (!s) return;
  // Must come first, because Release finds the Bullet objects through the scene pointer and record
  // index that are cleared below.
  rb->Release();
  WakeAll(*s);
  s->rigidBodyRecords[(size_t)rb->record] = RigidBodyRecord{};
  s->freeRigidBodyRecords.push_back(rb->record);
  rb->scene = nullptr;
  rb->record = -1;
  PhysicsPending::Remove(s->rigidBodies, rb);
  for (Collider* c : s->colliders) {
    ColliderRecord& r = RecordOf(c);
    // Colliders the body held are queued as static ones. BuildStatic looks for a body again and
    // leaves the collider alone if another one holds it by then.
    if (r.holder == rb) {
      r.holder = nullptr;
      MarkStaticDirty(c);
    }
  }
}

void PhysicsScene::Internals::Forget(ArticulationBody* b) {
  PhysicsScene* s = b->scene;
  if (!s) return;
  if (b->articulation) {
    // Its state goes with it; the rest of the articulation is rebuilt without it.
    b->articulation->dirty = true;
    // The articulation itself lives on until the next Sync, so its link must not keep a pointer to
    // the body that is going.
    for (auto& l : b->articulation->links)
      if (l.body == b) l.body = nullptr;
  }
  PhysicsPending::Remove(s->articulationBodies, b);
  b->scene = nullptr;
  b->articulation = nullptr;
  s->dirty = s->structureDirty = true;
  for (Collider* c : s->colliders) {
    ColliderRecord& r = RecordOf(c);
    if (r.holder == b) {
      r.holder = nullptr;
      MarkStaticDirty(c);
    }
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
  // The search keeps each collider in the list once, however often it changes before the next
  // Sync.
  if (std::find(s->dirtyStatic.begin(), s->dirtyStatic.end(), c) == s->dirtyStatic.end()) s->dirtyStatic.push_back(c);
  s->dirty = true;
}

// Marks whatever has to be rebuilt for this collider. If it moved from a rigid body to a node
// without one, the old holder is rebuilt without it and the collider is queued as static. When the
// old and new holder are the same body, marking it twice changes nothing.
void PhysicsScene::Internals::ColliderChanged(Collider* c) {
  if (!c->scene) return;
  ColliderRecord& r = RecordOf(c);
  r.appliedEnabled = c->enabled;
  RigidBody* rb;
  ArticulationBody* ab;
  FindBody(c->GetNode(), rb, ab);
  // The body that held it before (it may have moved away) and the one that holds it now.
  for (Component* h : {r.holder, static_cast<Component*>(rb), static_cast<Component*>(ab)}) {
    if (auto* body = dynamic_cast<RigidBody*>(h)) {
      body->dirty = true;
      MarkDirty(body->scene);
    } else if (auto* a = dynamic_cast<ArticulationBody*>(h)) {
      if (a->GetArticulation()) a->GetArticulation()->dirty = true;
      MarkStructureDirty(a->scene ? a->scene : c->scene);
    }
  }
  if (!rb && !ab) MarkStaticDirty(c);
}

void PhysicsScene::Internals::Collected(Collider* c, Component* holder, PhysicsScene* s) {
  if (c->scene != s) {
    // Registered elsewhere (or not yet): it moves with the body into the body's scene.
    if (c->scene) {
      // Forget also marks the old scene's bodies that used the collider, and leaves it without a
      // scene, as NewRecord requires.
      Forget(c);
      s->colliders.push_back(c);
    }
    NewRecord(*s, c);
  }
  ColliderRecord& r = RecordOf(c);
  r.holder = holder;
  r.appliedEnabled = true;
  PhysicsPending::Changed();
}

PhysicsScene::ColliderRecord& PhysicsScene::Internals::RecordOf(const Collider* c) {
  assert(c->scene && c->record >= 0 && c->record < (int)c->scene->colliderRecords.size());
  ColliderRecord& r = c->scene->colliderRecords[(size_t)c->record];
  // Catches an index that outlived its registration, as the slot may belong to another collider by
  // now.
  assert(r.collider == c);
  return r;
}

// Slots are reused last freed first: after 2 and then 5 were freed, the next collider gets 5. The
// index stays valid while other colliders come and go, because freed slots are emptied and never
// erased.
int PhysicsScene::Internals::NewRecord(PhysicsScene& s, Collider* c) {
  assert(!c->scene && c->record < 0);
  int index;
  if (!s.freeColliderRecords.empty()) {
    index = s.freeColliderRecords.back();
    s.freeColliderRecords.pop_back();
    s.colliderRecords[(size_t)index] = ColliderRecord{};
  } else {
    index = (int)s.colliderRecords.size();
    s.colliderRecords.emplace_back();
  }
  ColliderRecord& r = s.colliderRecords[(size_t)index];
  r.collider = c;
  // Room for the receivers found at its first contact, which may come in a step that changes
  // nothing else.
  r.collisionReceivers.reserve(kReceiversReserved);
  r.triggerReceivers.reserve(kReceiversReserved);
  c->scene = &s;
  c->record = index;
  return index;
}

void PhysicsScene::Internals::FreeRecord(PhysicsScene& s, Collider* c) {
  assert(c->scene == &s);
  RecordOf(c) = ColliderRecord{};
  // The index has to be saved before c->record is reset two lines below.
  s.freeColliderRecords.push_back(c->record);
  c->scene = nullptr;
  c->record = -1;
}

// Unlike Forget, this leaves the scene's lists, the record slot and the bodies' collider lists as
// they are.
void PhysicsScene::Internals::Detach(Collider* c) {
  ReleaseStatic(c);
  c->scene = nullptr;
  c->record = -1;
}

void PhysicsScene::Internals::Detach(ArticulationBody* b) {
  b->scene = nullptr;
  b->articulation = nullptr;
}
