/*
 * Ties a RigidBody component to a btRigidBody that the scene owns in a record. The public setters
 * call Ensure first, which registers the component and rebuilds it if dirty; settings that can't
 * be changed in place just mark it dirty. In a step the scene calls BeginKinematic once,
 * PreSubStep and PostSubStep around each sub-step, and EndStep last. Dynamic bodies write their
 * pose to the node, while kinematic ones follow it. Bullet places a body at its centre of mass, so
 * poses are converted by FrameOf on the way in and WriteNode on the way out.
 */
#include "engine/physics/RigidBody.h"

#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSceneInternals.h"

namespace {
// The centre of mass is given in the node's local space, so it is scaled and then rotated. A node
// at (1, 0, 0) with scale 2, no rotation and centre (0, 0.5, 0) gives an origin of (1, 1, 0).
btTransform FrameOf(const RigidBody& rb) {
  const Node* n = rb.GetNode();
  Quaternion q = n->Rotation();
  Vector3 com = n->Position() + q * Vector3::Scale(rb.centerOfMass, n->LossyScale());
  return ToBtTransform(com, q);
}

// Use only after Ensure returned true, since the record or its shapes may be null before that.
BodyShapes& ShapesOf(const RigidBody* rb) { return *PhysicsScene::Internals::RecordOf(rb)->shapes; }
}  // namespace

// Only queued here: SyncPending registers the body once it has a node, which tells it the scene.
RigidBody::RigidBody() {
  PhysicsPending::Get().rigidBodies.push_back(this);
  PhysicsPending::Changed();
}

// The body may still be pending or already registered, so both places are cleared. Forget does
// nothing if the body has no scene, which makes it fine to call after OnDestroy.
RigidBody::~RigidBody() {
  PhysicsPending::Remove(PhysicsPending::Get().rigidBodies, this);
  PhysicsScene::Internals::Forget(this);
  PhysicsPending::Changed();
}

void RigidBody::OnDestroy() {
  PhysicsScene::Internals::Forget(this);
  PhysicsScene::Internals::MarkDirty(scene);
  scene = nullptr;
}

// Serves both directions: Build first releases the old body and then stops if the component isn't
// active.
void RigidBody::OnActiveChanged(bool) {
  dirty = true;
  PhysicsScene::Internals::MarkDirty(scene);
}

btRigidBody* RigidBody::Bullet() const {
  auto* r = PhysicsScene::Internals::RecordOf(this);
  return r ? r->body.get() : nullptr;
}

// Objects leave the world before they are freed, and triggers go before the shapes, because their
// collision objects point at shapes stored there. The record slot itself stays with the component.
// Repeated calls do no harm.
void RigidBody::Release() {
  auto* r = PhysicsScene::Internals::RecordOf(this);
  if (!r) return;
  btMultiBodyDynamicsWorld* world = scene->World();
  if (r->body && world && r->body->isInWorld()) world->removeRigidBody(r->body.get());
  for (auto& t : r->triggers)
    if (world) world->removeCollisionObject(t.object.get());
  r->triggers.clear();
  r->body.reset();
  r->shapes.reset();
  r->info.reset();
}

void RigidBody::Build() {
  btVector3 keepLinear(0, 0, 0), keepAngular(0, 0, 0);
  btRigidBody* old = Bullet();
  bool had = old != nullptr;
  // Release destroys the old Bullet body, so its velocities are copied first and given to the new
  // one below. A body that had none, for instance because it was inactive, starts at rest.
  if (had) {
    keepLinear = old->getLinearVelocity();
    keepAngular = old->getAngularVelocity();
  }
  Release();
  // Cleared even when the body turns out to be inactive; OnActiveChanged sets it again when that
  // changes.
  dirty = false;
  if (!scene || !GetNode() || !IsActiveAndEnabled()) return;
  PhysicsScene::RigidBodyRecord& r = *PhysicsScene::Internals::RecordOf(this);
  btTransform frame = FrameOf(*this);
  r.shapes = std::make_unique<BodyShapes>();
  BodyShapes& shapes = *r.shapes;
  shapes.Build(GetNode(), this, scene, frame, mass);
  computedInertia = FromBt(shapes.inertia);
  // A zero inertiaTensor means that the inertia computed from the shapes is used.
  btVector3 inertia = isKinematic ? btVector3(0, 0, 0)
                                  : (inertiaTensor == Vector3::zero() ? shapes.inertia : ToBt(inertiaTensor));
  // Bullet treats mass 0 as immovable, which is wanted for a kinematic body only. A dynamic body
  // with mass 0 therefore gets 0.0001.
  btRigidBody::btRigidBodyConstructionInfo ci(isKinematic ? 0 : std::max(mass, 1e-4f), nullptr, shapes.shape.get(),
                                              inertia);
  ci.m_startWorldTransform = frame;
  ci.m_friction = shapes.friction;
  ci.m_restitution = shapes.restitution;
  ci.m_linearDamping = drag;
  ci.m_angularDamping = angularDrag;
  r.body = std::make_unique<btRigidBody>(ci);
  btRigidBody* body = r.body.get();
  r.info = std::make_unique<PhysicsObjectInfo>();
  r.info->scene = scene;
  r.info->colliders = shapes.solid;
  r.info->rigidBody = this;
  r.info->layer = GetNode()->layer;
  body->setUserPointer(r.info.get());
  // The body never falls asleep, so no other code here has to wake it.
  body->setActivationState(DISABLE_DEACTIVATION);
  if (isKinematic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  btMultiBodyDynamicsWorld* world = scene->World();
  // A kinematic body gets its own group and a mask without static objects, so it forms no pairs
  // with static colliders but still meets other kinematic bodies. Dynamic bodies take Bullet's
  // default groups.
  if (isKinematic)
    world->addRigidBody(body, btBroadphaseProxy::KinematicFilter,
                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  else
    world->addRigidBody(body);
  // Has to follow addRigidBody, which gives the body the world's gravity. The flag alone would
  // only stop later changes of the world's gravity from reaching it, so the value already set is
  // zeroed too.
  if (!useGravity) {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  if (had && !isKinematic) {
    body->setLinearVelocity(keepLinear);
    body->setAngularVelocity(keepAngular);
  }
  // Each trigger collider gets a collision object of its own, without contact response. Bullet
  // doesn't move these with the body: PreSubStep and SetPositionAndRotation place them from
  // t.local, which is relative to the centre-of-mass frame.
  for (auto& part : shapes.triggers) {
    PhysicsScene::RigidBodyRecord::Trigger t;
    t.local = part.local;
    t.info = std::make_unique<PhysicsObjectInfo>();
    t.info->scene = scene;
    t.info->colliders = {part.collider};
    t.info->rigidBody = this;
    t.info->layer = part.collider->GetNode()->layer;
    t.info->trigger = true;
    t.object = std::make_unique<btCollisionObject>();
    t.object->setCollisionShape(part.shape.get());
    t.object->setWorldTransform(frame * part.local);
    t.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    t.object->setUserPointer(t.info.get());
    t.object->setActivationState(DISABLE_DEACTIVATION);
    world->addCollisionObject(t.object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    r.triggers.push_back(std::move(t));
  }
}

// After true, scene, record and Bullet body exist. It returns false for a component without a node
// or an inactive one. If the body is dirty the whole scene is synced, so a btRigidBody pointer
// taken before this call may be gone after it.
bool RigidBody::Ensure() {
  if (!scene) PhysicsScene::Internals::SyncPending();
  if (!scene) return false;
  if (dirty) scene->Sync();
  return Bullet() != nullptr;
}

// The inverse of FrameOf: an origin of (1, 1, 0) with the offset (0, 1, 0) puts the node back at
// (1, 0, 0). The offset is turned by the new rotation, not by the one the node had before.
void RigidBody::WriteNode() {
  btRigidBody* body = Bullet();
  if (!body) return;
  const btTransform& t = body->getWorldTransform();
  Node* n = GetNode();
  Quaternion q = FromBt(t.getRotation());
  n->SetRotation(q);
  n->SetPosition(FromBt(t.getOrigin()) - q * Vector3::Scale(centerOfMass, n->LossyScale()));
}

// --- the scene's side ---
PhysicsScene::RigidBodyRecord* PhysicsScene::Internals::RecordOf(const RigidBody* rb) {
  if (!rb->scene) return nullptr;
  assert(rb->record >= 0 && rb->record < (int)rb->scene->rigidBodyRecords.size());
  RigidBodyRecord& r = rb->scene->rigidBodyRecords[(size_t)rb->record];
  assert(r.owner == rb);
  return &r;
}

// Only the owner has to be set, because Forget already emptied a reused slot.
void PhysicsScene::Internals::NewRecord(PhysicsScene& s, RigidBody* rb) {
  assert(!rb->scene && rb->record < 0);
  if (!s.freeRigidBodyRecords.empty()) {
    rb->record = s.freeRigidBodyRecords.back();
    s.freeRigidBodyRecords.pop_back();
  } else {
    rb->record = (int)s.rigidBodyRecords.size();
    s.rigidBodyRecords.emplace_back();
  }
  s.rigidBodyRecords[(size_t)rb->record].owner = rb;
  rb->scene = &s;
}

bool PhysicsScene::Internals::IsDirty(const RigidBody* rb) { return rb->dirty; }
void PhysicsScene::Internals::Build(RigidBody* rb) { rb->Build(); }
void PhysicsScene::Internals::Release(RigidBody* rb) { rb->Release(); }
// Release needs the scene pointer, so it runs before that is cleared. The slot isn't handed back
// to the free list here.
void PhysicsScene::Internals::Detach(RigidBody* rb) {
  rb->Release();
  rb->scene = nullptr;
  rb->record = -1;
}

// --- per step ---
void PhysicsScene::Internals::BeginKinematic(RigidBody* rb) {
  // The motion runs from where Bullet has the body to where the node has been put since, and the
  // sub-steps divide it between them.
  btRigidBody* b = rb->Bullet();
  if (!b || !rb->isKinematic) return;
  const btTransform& t = b->getWorldTransform();
  rb->kinematicFromPosition = FromBt(t.getOrigin());
  rb->kinematicFromRotation = FromBt(t.getRotation());
  btTransform to = FrameOf(*rb);
  rb->kinematicToPosition = FromBt(to.getOrigin());
  rb->kinematicToRotation = FromBt(to.getRotation());
}

void PhysicsScene::Internals::PreSubStep(RigidBody* rb, float fraction) {
  RigidBodyRecord& r = *RecordOf(rb);
  btRigidBody* b = r.body.get();
  if (!b) return;
  assert(r.info && r.info->scene == rb->scene && b->isInWorld());
  if (rb->isKinematic) {
    // Step passes (k + 1) / n, so with 4 sub-steps the fractions are 0.25, 0.5, 0.75 and 1, and
    // the last one lands on the node's pose.
    Vector3 p = Vector3::LerpUnclamped(rb->kinematicFromPosition, rb->kinematicToPosition, fraction);
    Quaternion q = Quaternion::Slerp(rb->kinematicFromRotation, rb->kinematicToRotation, fraction);
    b->setWorldTransform(ToBtTransform(p, q));
  } else {
    // Bullet clears forces after each stepSimulation, so they are applied again at every sub-step.
    // A force of 10 in a step of 0.02 with 4 sub-steps adds 10 * 0.005 = 0.05 four times, 0.2 in
    // all, the same as with a single sub-step.
    if (!(rb->pendingForce == Vector3::zero())) b->applyCentralForce(ToBt(rb->pendingForce));
    if (!(rb->pendingTorque == Vector3::zero())) b->applyTorque(ToBt(rb->pendingTorque));
  }
  // Taken before Bullet integrates and solves contacts, which will overwrite these velocities.
  r.info->preLinear = b->getLinearVelocity();
  r.info->preAngular = b->getAngularVelocity();
  r.info->preCom = b->getCenterOfMassPosition();
  for (auto& t : r.triggers) t.object->setWorldTransform(b->getWorldTransform() * t.local);
}

void PhysicsScene::Internals::PostSubStep(RigidBody* rb) {
  btRigidBody* b = rb->Bullet();
  // A limit of zero or less means no limit.
  if (!b || rb->isKinematic || rb->maxAngularVelocity <= 0) return;
  btVector3 w = b->getAngularVelocity();
  float len = w.length();
  // Scaling the whole vector keeps the axis: with a limit of 10, (0, 30, 40) has length 50 and
  // becomes (0, 6, 8).
  if (len > rb->maxAngularVelocity) b->setAngularVelocity(w * (rb->maxAngularVelocity / len));
}

void PhysicsScene::Internals::EndStep(RigidBody* rb) {
  // Cleared only now, since every sub-step had to see the same force. The node of a kinematic body
  // isn't written, as it is the source of the pose.
  rb->pendingForce = Vector3::zero();
  rb->pendingTorque = Vector3::zero();
  if (!rb->isKinematic) rb->WriteNode();
}

// --- public API ---
Vector3 RigidBody::Position() { return GetNode() ? GetNode()->Position() : Vector3::zero(); }
Quaternion RigidBody::Rotation() { return GetNode() ? GetNode()->Rotation() : Quaternion::identity(); }

void RigidBody::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  if (!GetNode()) return;
  // The node is moved first, so that a rebuild inside Ensure already reads the new pose. If there
  // is no Bullet body, only the node moves.
  GetNode()->SetPosition(position);
  GetNode()->SetRotation(rotation);
  if (!Ensure()) return;
  btTransform f = FrameOf(*this);
  PhysicsScene::RigidBodyRecord& r = *PhysicsScene::Internals::RecordOf(this);
  r.body->setWorldTransform(f);
  // Bullet derives a kinematic body's velocity from the difference between these two transforms;
  // setting both keeps the jump from counting as motion.
  r.body->setInterpolationWorldTransform(f);
  // Without this the broadphase would keep the old bounds, and a query made before the next step
  // could miss the body at its new place.
  scene->World()->updateSingleAabb(r.body.get());
  for (auto& t : r.triggers) {
    t.object->setWorldTransform(f * t.local);
    scene->World()->updateSingleAabb(t.object.get());
  }
}
void RigidBody::SetPosition(Vector3 position) { SetPositionAndRotation(position, Rotation()); }
void RigidBody::SetRotation(Quaternion rotation) { SetPositionAndRotation(Position(), rotation); }

Vector3 RigidBody::Velocity() { return Ensure() ? FromBt(Bullet()->getLinearVelocity()) : Vector3::zero(); }
void RigidBody::SetVelocity(Vector3 value) {
  if (Ensure()) Bullet()->setLinearVelocity(ToBt(value));
}
Vector3 RigidBody::AngularVelocity() { return Ensure() ? FromBt(Bullet()->getAngularVelocity()) : Vector3::zero(); }
void RigidBody::SetAngularVelocity(Vector3 value) {
  if (!Ensure()) return;
  btVector3 w = ToBt(value);
  // The same limit as in PostSubStep, applied here so that a read before the next step already
  // returns the limited value.
  if (maxAngularVelocity > 0 && w.length() > maxAngularVelocity) w *= maxAngularVelocity / w.length();
  Bullet()->setAngularVelocity(w);
}
Vector3 RigidBody::WorldCenterOfMass() {
  if (Ensure()) return FromBt(Bullet()->getCenterOfMassPosition());
  return GetNode() ? FromBt(FrameOf(*this).getOrigin()) : Vector3::zero();
}
Vector3 RigidBody::GetPointVelocity(Vector3 worldPoint) {
  if (!Ensure()) return Vector3::zero();
  // Bullet wants the point relative to the centre of mass, in world axes, and adds the cross
  // product of spin and offset. Velocity (1, 0, 0), spin (0, 0, 2) and offset (0, 1, 0) give (1,
  // 0, 0) + (-2, 0, 0) = (-1, 0, 0).
  return FromBt(Bullet()->getVelocityInLocalPoint(ToBt(worldPoint) - Bullet()->getCenterOfMassPosition()));
}

void RigidBody::SetMass(float value) {
  float old = std::max(mass, 1e-4f);
  mass = value;
  if (!Ensure() || isKinematic) return;
  float m = std::max(mass, 1e-4f);
  btVector3 inertia = inertiaTensor == Vector3::zero() ? ShapesOf(this).inertia * (m / old) : ToBt(inertiaTensor);
  ShapesOf(this).inertia = inertiaTensor == Vector3::zero() ? inertia : ShapesOf(this).inertia;
  computedInertia = FromBt(ShapesOf(this).inertia);
  Bullet()->setMassProps(m, inertia);
  Bullet()->updateInertiaTensor();
  if (!useGravity) Bullet()->setGravity(btVector3(0, 0, 0));
}
Vector3 RigidBody::InertiaTensor() {
  if (!Ensure()) return inertiaTensor;
  btVector3 inv = Bullet()->getInvInertiaDiagLocal();
  // Bullet stores the inverse, so 0.5 is returned as 2. An inverse of 0, as on a kinematic body,
  // is returned as 0 to avoid dividing by it.
  auto f = [](float x) { return x != 0 ? 1 / x : 0.0f; };
  return {f(inv.x()), f(inv.y()), f(inv.z())};
}
void RigidBody::SetInertiaTensor(Vector3 value) {
  inertiaTensor = value;
  if (!Ensure() || isKinematic) return;
  // Setting zero goes back to the inertia of the shapes. On a kinematic body the value is only
  // stored, and Build uses it once the body is dynamic.
  Bullet()->setMassProps(std::max(mass, 1e-4f), value == Vector3::zero() ? ShapesOf(this).inertia : ToBt(value));
  Bullet()->updateInertiaTensor();
}
void RigidBody::SetKinematic(bool value) {
  if (isKinematic == value) return;
  isKinematic = value;
  // Mass, inertia, collision flags and broadphase group all depend on this, so the body is rebuilt
  // at the next Sync instead of being changed in place.
  dirty = true;
  PhysicsScene::Internals::MarkDirty(scene);
}
void RigidBody::SetUseGravity(bool value) {
  useGravity = value;
  if (!Ensure()) return;
  if (value) {
    Bullet()->setFlags(Bullet()->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    // Clearing the flag doesn't bring gravity back by itself; Bullet hands it out only when a body
    // is added or the world's gravity is set.
    Bullet()->setGravity(scene->World()->getGravity());
  } else {
    Bullet()->setFlags(Bullet()->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Bullet()->setGravity(btVector3(0, 0, 0));
  }
}
void RigidBody::SetDrag(float value) {
  drag = value;
  if (Ensure()) Bullet()->setDamping(drag, angularDrag);
}
void RigidBody::SetAngularDrag(float value) {
  angularDrag = value;
  if (Ensure()) Bullet()->setDamping(drag, angularDrag);
}

// Force and Acceleration are collected and act over the whole next step, until EndStep clears
// them; the other two change the velocity at once. With mass 4, an acceleration of (0, 2, 0) is
// stored as a force of (0, 8, 0). Kinematic bodies ignore the call.
void RigidBody::AddForce(Vector3 force, ForceMode mode) {
  if (!Ensure() || isKinematic) return;
  switch (mode) {
    case ForceMode::Force: pendingForce += force; break;
    case ForceMode::Acceleration: pendingForce += force * std::max(mass, 1e-4f); break;
    case ForceMode::Impulse: Bullet()->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: Bullet()->setLinearVelocity(Bullet()->getLinearVelocity() + ToBt(force)); break;
  }
}

void RigidBody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!Ensure() || isKinematic) return;
  btVector3 t = ToBt(torque);
  // I·t in world space, for the modes that ignore the inertia.
  auto inertiaTimes = [&](btVector3 v) {
    const btMatrix3x3& r = Bullet()->getWorldTransform().getBasis();
    // Bullet keeps the inertia as a diagonal in the body's own axes, so the vector is turned into
    // them, multiplied per axis and turned back.
    btVector3 local = r.transpose() * v;
    btVector3 inv = Bullet()->getInvInertiaDiagLocal();
    auto f = [](float x) { return x != 0 ? 1 / x : 0.0f; };
    return r * btVector3(local.x() * f(inv.x()), local.y() * f(inv.y()), local.z() * f(inv.z()));
  };
  switch (mode) {
    case ForceMode::Force: pendingTorque += torque; break;
    case ForceMode::Acceleration: pendingTorque += FromBt(inertiaTimes(t)); break;
    case ForceMode::Impulse: Bullet()->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: Bullet()->setAngularVelocity(Bullet()->getAngularVelocity() + t); break;
  }
}

void RigidBody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  if (!Ensure() || isKinematic) return;
  Vector3 r = position - FromBt(Bullet()->getCenterOfMassPosition());
  switch (mode) {
    case ForceMode::Force:
      pendingForce += force;
      // The lever arm runs from the centre of mass: a force of (0, 10, 0) at offset (2, 0, 0) adds
      // a torque of (0, 0, 20).
      pendingTorque += Vector3::Cross(r, force);
      break;
    // Only the mass is cancelled here, not the inertia, so the turning these two modes cause still
    // depends on the inertia, unlike in AddTorque.
    case ForceMode::Acceleration: AddForceAtPosition(force * std::max(mass, 1e-4f), position, ForceMode::Force); break;
    case ForceMode::Impulse: Bullet()->applyImpulse(ToBt(force), ToBt(r)); break;
    case ForceMode::VelocityChange: Bullet()->applyImpulse(ToBt(force * std::max(mass, 1e-4f)), ToBt(r)); break;
  }
}

// The direction is fixed with the rotation at the time of the call; a stored force doesn't turn
// with the body during the sub-steps.
void RigidBody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(Rotation() * force, mode); }
