#pragma once
// Internal: the scene's bookkeeping as used by its components (registration, rebuilds, per-step
// work of rigid bodies, contact gathering and dispatch).
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

class PhysicsScene::Internals {
 public:
  static void SyncPending();
  static void RebuildArticulations(PhysicsScene& s);
  static void ValidateStructure(PhysicsScene& s);
  static void BuildStatic(Collider* c);
  static void ReleaseStatic(Collider* c);
  static void ReleaseRigidBody(RigidBody* rb);
  static void Forget(Collider* c);
  static void Forget(RigidBody* rb);
  static void Forget(ArticulationBody* b);
  static void MarkDirty(PhysicsScene* s);
  static void MarkStructureDirty(PhysicsScene* s);
  static void MarkStaticDirty(Collider* c);
  // Any change of the world (a body or static collider added, removed or rebuilt, gravity) may
  // take away what a sleeping articulation rests on.
  static void WakeAll(PhysicsScene& s);
  static void GatherContacts(PhysicsScene& s);
  static void Dispatch(PhysicsScene& s);
  // Rigid bodies' part of a step.
  static void BeginKinematic(RigidBody* rb);
  static void PreSubStep(RigidBody* rb, float fraction);
  static void PostSubStep(RigidBody* rb);
  static void EndStep(RigidBody* rb);
};

struct RigidBody::TriggerObject {
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<PhysicsObjectInfo> info;
  btTransform local;
};
