#pragma once
// Internal: the scene's records and bookkeeping as used by its components (registration, rebuilds,
// per-step work of rigid bodies, contact gathering and dispatch).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Articulation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

class ICollisionReceiver;
class ITriggerReceiver;

// What the scene keeps of one registered collider: which body collected it last, the Bullet
// objects of a static collider, and where its reports go.
struct PhysicsScene::ColliderRecord {
  Collider* collider = nullptr;  // null: a free slot
  // The body that collected it last (for change notices), none for a static collider.
  Component* holder = nullptr;
  bool appliedEnabled = true;
  std::unique_ptr<btCollisionShape> staticShape;
  std::unique_ptr<btCollisionObject> staticObject;
  std::unique_ptr<PhysicsObjectInfo> staticInfo;
  // Its body and the receivers on its node and its body's node (in that order), as found at
  // `resolvedAt` (PhysicsPending::generation; 0 when never).
  uint64_t resolvedAt = 0;
  RigidBody* rigidBody = nullptr;
  ArticulationBody* articulationBody = nullptr;
  std::vector<ICollisionReceiver*> collisionReceivers;
  std::vector<ITriggerReceiver*> triggerReceivers;
};
// Receivers of each kind a new record has room for before its lists grow.
constexpr size_t kReceiversReserved = 4;

// What the scene keeps of one registered rigid body: its Bullet body with the shapes built from its
// colliders, and a separate object per trigger collider.
struct PhysicsScene::RigidBodyRecord {
  struct Trigger {
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<PhysicsObjectInfo> info;
    btTransform local;
  };
  RigidBody* owner = nullptr;  // null: a free slot
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<BodyShapes> shapes;
  std::unique_ptr<PhysicsObjectInfo> info;
  std::vector<Trigger> triggers;
};

// The lists a rebuild of the articulations works in: the roots found, one plan per root (its bodies
// in build order and the articulation that stays as it is, if any), the state carried over, and the
// articulations kept and dropped. Kept from one rebuild to the next (a plan's lists too), so that a
// rebuild that finds every articulation unchanged allocates nothing.
struct PhysicsScene::RebuildLists {
  struct Plan {
    ArticulationBody* root = nullptr;
    std::vector<ArticulationBody*> bodies;
    std::vector<int> parents;
    Articulation* keep = nullptr;
  };
  std::vector<ArticulationBody*> roots;
  // The first `planCount` are this rebuild's.
  std::vector<Plan> plans;
  size_t planCount = 0;
  std::vector<Articulation::Carried> carried;
  std::vector<std::unique_ptr<Articulation>> kept, dropped;
};

class PhysicsScene::Internals {
 public:
  static void SyncPending();
  static void RebuildArticulations(PhysicsScene& s);
  static void ValidateStructure(PhysicsScene& s);
  static void BuildStatic(Collider* c);
  static void ReleaseStatic(Collider* c);
  static void Forget(Collider* c);
  static void Forget(RigidBody* rb);
  static void Forget(ArticulationBody* b);
  static void MarkDirty(PhysicsScene* s);
  static void MarkStructureDirty(PhysicsScene* s);
  static void MarkStaticDirty(Collider* c);
  // A collider's shape, flags or place changed: the body that held it, the one that holds it now,
  // or the collider itself when static, is rebuilt before the next use.
  static void ColliderChanged(Collider* c);
  // A body's shapes take the collider: it joins the body's scene (registered there if new).
  static void Collected(Collider* c, Component* holder, PhysicsScene* s);
  // Any change of the world (a body or static collider added, removed or rebuilt, gravity) may
  // take away what a sleeping articulation rests on.
  static void WakeAll(PhysicsScene& s);

  // The collider's record (it must be registered in a scene).
  static ColliderRecord& RecordOf(const Collider* c);
  // The record with its body and receivers up to date.
  static ColliderRecord& ResolvedRecord(PhysicsScene& s, int record);

  // The convex shape of the collider for a closest-point query, at `pose` in world space: a convex
  // mesh collider of a scene fills the scene's query hull, any other builds its shape into `built`.
  // Null when the collider has no convex shape.
  static const btConvexShape* QueryShape(const Collider& c, Collider::ShapePose& pose,
                                         std::unique_ptr<btCollisionShape>& built);

  // Contacts of the sub-step just taken, added to the step's reports.
  static void GatherContacts(PhysicsScene& s);
  static void Dispatch(PhysicsScene& s);

  // Rigid bodies' part of a step.
  static void BeginKinematic(RigidBody* rb);
  static void PreSubStep(RigidBody* rb, float fraction);
  static void PostSubStep(RigidBody* rb);
  static void EndStep(RigidBody* rb);
  // The rigid body's record, null while it is not registered.
  static RigidBodyRecord* RecordOf(const RigidBody* rb);
  static bool IsDirty(const RigidBody* rb);
  static void Build(RigidBody* rb);
  static void Release(RigidBody* rb);
  // The scene goes: the component keeps no pointer into it (nor a Bullet object of it).
  static void Detach(Collider* c);
  static void Detach(RigidBody* rb);
  static void Detach(ArticulationBody* b);

 private:
  static int NewRecord(PhysicsScene& s, Collider* c);
  static void NewRecord(PhysicsScene& s, RigidBody* rb);
  static void FreeRecord(PhysicsScene& s, Collider* c);
};

