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
btTransform FrameOf(const RigidBody& rb) {
  const Node* n = rb.GetNode();
  Quaternion q = n->Rotation();
  Vector3 com = n->Position() + q * Vector3::Scale(rb.centerOfMass, n->LossyScale());
  return ToBtTransform(com, q);
}
}  // namespace

RigidBody::RigidBody() {
  PhysicsPending::Get().rigidBodies.push_back(this);
  PhysicsPending::Changed();
}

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

void RigidBody::OnActiveChanged(bool) {
  dirty = true;
  PhysicsScene::Internals::MarkDirty(scene);
}

void RigidBody::Release() {
  btMultiBodyDynamicsWorld* world = scene ? scene->World() : nullptr;
  if (body && world && body->isInWorld()) world->removeRigidBody(body.get());
  for (auto& t : triggers)
    if (world) world->removeCollisionObject(t->object.get());
  triggers.clear();
  body.reset();
  shapes.reset();
  info.reset();
}

void RigidBody::Build() {
  btVector3 keepLinear(0, 0, 0), keepAngular(0, 0, 0);
  bool had = body != nullptr;
  if (had) {
    keepLinear = body->getLinearVelocity();
    keepAngular = body->getAngularVelocity();
  }
  Release();
  dirty = false;
  if (!scene || !GetNode() || !IsActiveAndEnabled()) return;
  btTransform frame = FrameOf(*this);
  shapes = std::make_unique<BodyShapes>();
  shapes->Build(GetNode(), this, scene, frame, mass);
  computedInertia = FromBt(shapes->inertia);
  btVector3 inertia = isKinematic ? btVector3(0, 0, 0)
                                  : (inertiaTensor == Vector3::zero() ? shapes->inertia : ToBt(inertiaTensor));
  btRigidBody::btRigidBodyConstructionInfo ci(isKinematic ? 0 : std::max(mass, 1e-4f), nullptr, shapes->shape.get(),
                                              inertia);
  ci.m_startWorldTransform = frame;
  ci.m_friction = shapes->friction;
  ci.m_restitution = shapes->restitution;
  ci.m_linearDamping = drag;
  ci.m_angularDamping = angularDrag;
  body = std::make_unique<btRigidBody>(ci);
  info = std::make_unique<PhysicsObjectInfo>();
  info->scene = scene;
  info->colliders = shapes->solid;
  info->rigidBody = this;
  info->layer = GetNode()->layer;
  body->setUserPointer(info.get());
  body->setActivationState(DISABLE_DEACTIVATION);
  if (isKinematic) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  btMultiBodyDynamicsWorld* world = scene->World();
  if (isKinematic)
    world->addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter,
                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  else
    world->addRigidBody(body.get());
  if (!useGravity) {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  if (had && !isKinematic) {
    body->setLinearVelocity(keepLinear);
    body->setAngularVelocity(keepAngular);
  }
  for (auto& part : shapes->triggers) {
    auto t = std::make_unique<TriggerObject>();
    t->local = part.local;
    t->info = std::make_unique<PhysicsObjectInfo>();
    t->info->scene = scene;
    t->info->colliders = {part.collider};
    t->info->rigidBody = this;
    t->info->layer = part.collider->GetNode()->layer;
    t->info->trigger = true;
    t->object = std::make_unique<btCollisionObject>();
    t->object->setCollisionShape(part.shape.get());
    t->object->setWorldTransform(frame * part.local);
    t->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    t->object->setUserPointer(t->info.get());
    t->object->setActivationState(DISABLE_DEACTIVATION);
    world->addCollisionObject(t->object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    triggers.push_back(std::move(t));
  }
}

bool RigidBody::Ensure() {
  if (!scene) PhysicsScene::Internals::SyncPending();
  if (!scene) return false;
  if (dirty) scene->Sync();
  return body != nullptr;
}

void RigidBody::WriteNode() {
  if (!body) return;
  const btTransform& t = body->getWorldTransform();
  Node* n = GetNode();
  Quaternion q = FromBt(t.getRotation());
  n->SetRotation(q);
  n->SetPosition(FromBt(t.getOrigin()) - q * Vector3::Scale(centerOfMass, n->LossyScale()));
}

// --- the scene's side ---
bool PhysicsScene::Internals::IsDirty(const RigidBody* rb) { return rb->dirty; }
void PhysicsScene::Internals::Build(RigidBody* rb) { rb->Build(); }
void PhysicsScene::Internals::Release(RigidBody* rb) { rb->Release(); }
void PhysicsScene::Internals::Detach(RigidBody* rb) {
  rb->Release();
  rb->scene = nullptr;
}

// --- per step ---
void PhysicsScene::Internals::BeginKinematic(RigidBody* rb) {
  if (!rb->body || !rb->isKinematic) return;
  const btTransform& t = rb->body->getWorldTransform();
  rb->kinematicFromPosition = FromBt(t.getOrigin());
  rb->kinematicFromRotation = FromBt(t.getRotation());
  btTransform to = FrameOf(*rb);
  rb->kinematicToPosition = FromBt(to.getOrigin());
  rb->kinematicToRotation = FromBt(to.getRotation());
}

void PhysicsScene::Internals::PreSubStep(RigidBody* rb, float fraction) {
  btRigidBody* b = rb->body.get();
  if (!b) return;
  assert(rb->scene && rb->info && rb->info->scene == rb->scene && b->isInWorld());
  if (rb->isKinematic) {
    Vector3 p = Vector3::LerpUnclamped(rb->kinematicFromPosition, rb->kinematicToPosition, fraction);
    Quaternion q = Quaternion::Slerp(rb->kinematicFromRotation, rb->kinematicToRotation, fraction);
    b->setWorldTransform(ToBtTransform(p, q));
  } else {
    if (!(rb->pendingForce == Vector3::zero())) b->applyCentralForce(ToBt(rb->pendingForce));
    if (!(rb->pendingTorque == Vector3::zero())) b->applyTorque(ToBt(rb->pendingTorque));
  }
  rb->info->preLinear = b->getLinearVelocity();
  rb->info->preAngular = b->getAngularVelocity();
  rb->info->preCom = b->getCenterOfMassPosition();
  for (auto& t : rb->triggers) t->object->setWorldTransform(b->getWorldTransform() * t->local);
}

void PhysicsScene::Internals::PostSubStep(RigidBody* rb) {
  btRigidBody* b = rb->body.get();
  if (!b || rb->isKinematic || rb->maxAngularVelocity <= 0) return;
  btVector3 w = b->getAngularVelocity();
  float len = w.length();
  if (len > rb->maxAngularVelocity) b->setAngularVelocity(w * (rb->maxAngularVelocity / len));
}

void PhysicsScene::Internals::EndStep(RigidBody* rb) {
  rb->pendingForce = Vector3::zero();
  rb->pendingTorque = Vector3::zero();
  if (rb->body && !rb->isKinematic) rb->WriteNode();
}

// --- public API ---
Vector3 RigidBody::Position() { return GetNode() ? GetNode()->Position() : Vector3::zero(); }
Quaternion RigidBody::Rotation() { return GetNode() ? GetNode()->Rotation() : Quaternion::identity(); }

void RigidBody::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  if (!GetNode()) return;
  GetNode()->SetPosition(position);
  GetNode()->SetRotation(rotation);
  if (!Ensure()) return;
  btTransform f = FrameOf(*this);
  body->setWorldTransform(f);
  body->setInterpolationWorldTransform(f);
  scene->World()->updateSingleAabb(body.get());
  for (auto& t : triggers) {
    t->object->setWorldTransform(f * t->local);
    scene->World()->updateSingleAabb(t->object.get());
  }
}
void RigidBody::SetPosition(Vector3 position) { SetPositionAndRotation(position, Rotation()); }
void RigidBody::SetRotation(Quaternion rotation) { SetPositionAndRotation(Position(), rotation); }

Vector3 RigidBody::Velocity() { return Ensure() ? FromBt(body->getLinearVelocity()) : Vector3::zero(); }
void RigidBody::SetVelocity(Vector3 value) {
  if (Ensure()) body->setLinearVelocity(ToBt(value));
}
Vector3 RigidBody::AngularVelocity() { return Ensure() ? FromBt(body->getAngularVelocity()) : Vector3::zero(); }
void RigidBody::SetAngularVelocity(Vector3 value) {
  if (!Ensure()) return;
  btVector3 w = ToBt(value);
  if (maxAngularVelocity > 0 && w.length() > maxAngularVelocity) w *= maxAngularVelocity / w.length();
  body->setAngularVelocity(w);
}
Vector3 RigidBody::WorldCenterOfMass() {
  if (Ensure()) return FromBt(body->getCenterOfMassPosition());
  return GetNode() ? FromBt(FrameOf(*this).getOrigin()) : Vector3::zero();
}
Vector3 RigidBody::GetPointVelocity(Vector3 worldPoint) {
  if (!Ensure()) return Vector3::zero();
  return FromBt(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

void RigidBody::SetMass(float value) {
  float old = std::max(mass, 1e-4f);
  mass = value;
  if (!Ensure() || isKinematic) return;
  float m = std::max(mass, 1e-4f);
  btVector3 inertia = inertiaTensor == Vector3::zero() ? shapes->inertia * (m / old) : ToBt(inertiaTensor);
  shapes->inertia = inertiaTensor == Vector3::zero() ? inertia : shapes->inertia;
  computedInertia = FromBt(shapes->inertia);
  body->setMassProps(m, inertia);
  body->updateInertiaTensor();
  if (!useGravity) body->setGravity(btVector3(0, 0, 0));
}
Vector3 RigidBody::InertiaTensor() {
  if (!Ensure()) return inertiaTensor;
  btVector3 inv = body->getInvInertiaDiagLocal();
  auto f = [](float x) { return x != 0 ? 1 / x : 0.0f; };
  return {f(inv.x()), f(inv.y()), f(inv.z())};
}
void RigidBody::SetInertiaTensor(Vector3 value) {
  inertiaTensor = value;
  if (!Ensure() || isKinematic) return;
  body->setMassProps(std::max(mass, 1e-4f), value == Vector3::zero() ? shapes->inertia : ToBt(value));
  body->updateInertiaTensor();
}
void RigidBody::SetKinematic(bool value) {
  if (isKinematic == value) return;
  isKinematic = value;
  dirty = true;
  PhysicsScene::Internals::MarkDirty(scene);
}
void RigidBody::SetUseGravity(bool value) {
  useGravity = value;
  if (!Ensure()) return;
  if (value) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(scene->World()->getGravity());
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
}
void RigidBody::SetDrag(float value) {
  drag = value;
  if (Ensure()) body->setDamping(drag, angularDrag);
}
void RigidBody::SetAngularDrag(float value) {
  angularDrag = value;
  if (Ensure()) body->setDamping(drag, angularDrag);
}

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
  if (!Ensure() || isKinematic) return;
  switch (mode) {
    case ForceMode::Force: pendingForce += force; break;
    case ForceMode::Acceleration: pendingForce += force * std::max(mass, 1e-4f); break;
    case ForceMode::Impulse: body->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: body->setLinearVelocity(body->getLinearVelocity() + ToBt(force)); break;
  }
}

void RigidBody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!Ensure() || isKinematic) return;
  btVector3 t = ToBt(torque);
  // I·t in world space, for the modes that ignore the inertia.
  auto inertiaTimes = [&](btVector3 v) {
    const btMatrix3x3& r = body->getWorldTransform().getBasis();
    btVector3 local = r.transpose() * v;
    btVector3 inv = body->getInvInertiaDiagLocal();
    auto f = [](float x) { return x != 0 ? 1 / x : 0.0f; };
    return r * btVector3(local.x() * f(inv.x()), local.y() * f(inv.y()), local.z() * f(inv.z()));
  };
  switch (mode) {
    case ForceMode::Force: pendingTorque += torque; break;
    case ForceMode::Acceleration: pendingTorque += FromBt(inertiaTimes(t)); break;
    case ForceMode::Impulse: body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: body->setAngularVelocity(body->getAngularVelocity() + t); break;
  }
}

void RigidBody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  if (!Ensure() || isKinematic) return;
  Vector3 r = position - FromBt(body->getCenterOfMassPosition());
  switch (mode) {
    case ForceMode::Force:
      pendingForce += force;
      pendingTorque += Vector3::Cross(r, force);
      break;
    case ForceMode::Acceleration: AddForceAtPosition(force * std::max(mass, 1e-4f), position, ForceMode::Force); break;
    case ForceMode::Impulse: body->applyImpulse(ToBt(force), ToBt(r)); break;
    case ForceMode::VelocityChange: body->applyImpulse(ToBt(force * std::max(mass, 1e-4f)), ToBt(r)); break;
  }
}

void RigidBody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(Rotation() * force, mode); }
