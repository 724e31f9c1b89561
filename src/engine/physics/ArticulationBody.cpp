/*
 * Joins each body to the shared Articulation that holds its multibody. Calls that need simulated
 * state go through Ensure(), which brings the scene's structure up to date, then address this body
 * as entry linkIndex + 1 of the articulation's links. Continuous forces and torques collect in the
 * body's pending fields, while impulses and new velocities go straight to the articulation. When
 * no current articulation exists, getters return a neutral value or the plain field, and setters
 * do nothing or only store the field.
 */
#include "engine/physics/ArticulationBody.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "engine/Node.h"
#include "engine/physics/Articulation.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsSceneInternals.h"

namespace {
// Atomic, so bodies built on several threads still get different ids. The old value is returned,
// so the first body gets 1.
int NextInstanceId() {
  static std::atomic<int> next{1};
  return next++;
}
}  // namespace

// Only queues the body. Its scene stays null until the pending list is synced, which Ensure()
// requests when it finds no scene.
ArticulationBody::ArticulationBody() : instanceId(NextInstanceId()) {
  PhysicsPending::Get().articulationBodies.push_back(this);
  PhysicsPending::Changed();
}

// Leaves the pending list as well as the scene, since the body may die before a scene has picked
// it up. OnDestroy() also calls Forget, so that call can come twice for one body.
ArticulationBody::~ArticulationBody() {
  PhysicsPending::Remove(PhysicsPending::Get().articulationBodies, this);
  PhysicsScene::Internals::Forget(this);
  PhysicsPending::Changed();
}

void ArticulationBody::OnDestroy() { PhysicsScene::Internals::Forget(this); }

// The flag is ignored because switching on and switching off both change the tree. MarkChanged()
// relies on this and passes an arbitrary true. A body not yet built has no articulation to mark,
// so only the scene call remains.
void ArticulationBody::OnActiveChanged(bool) {
  if (articulation) articulation->dirty = true;
  PhysicsScene::Internals::MarkStructureDirty(scene);
}

void ArticulationBody::MarkChanged() { OnActiveChanged(true); }

// Sync() may rebuild, so articulation and linkIndex must be read after this call, not before.
// linkIndex counts as Bullet does, with -1 for the base, while links holds the root at 0, hence
// the + 1. The last comparison rejects an index whose entry now belongs to another body.
bool ArticulationBody::Ensure() {
  if (!scene) PhysicsScene::Internals::SyncPending();
  if (!scene) return false;
  scene->Sync();
  assert(!articulation || articulation->scene == scene);
  return articulation && articulation->multiBody && linkIndex + 1 < (int)articulation->links.size() &&
         articulation->links[linkIndex + 1].body == this;
}

// --- structure ---
bool ArticulationBody::IsRoot() { return Ensure() ? linkIndex == -1 : true; }
ArticulationBody* ArticulationBody::Root() { return Ensure() ? articulation->links[0].body : nullptr; }
// The root leaves early because its parent index is -1. A link's parent is already an index into
// links, so it takes no + 1.
ArticulationBody* ArticulationBody::ParentBody() {
  if (!Ensure() || linkIndex < 0) return nullptr;
  return articulation->links[articulation->links[linkIndex + 1].parent].body;
}
int ArticulationBody::Index() { return Ensure() ? linkIndex + 1 : -1; }
// Const, so it does not call Ensure() and answers from the last build. Without an articulation,
// jointType alone decides.
int ArticulationBody::DofCount() const {
  if (!articulation ? false : linkIndex < 0) return 0;
  switch (jointType) {
    case JointType::Revolute: return 1;
    case JointType::Spherical: return 3;
    default: return 0;
  }
}
int ArticulationBody::DofStartIndex() { return Ensure() ? articulation->links[linkIndex + 1].dofStart : -1; }

// --- joint state ---
ArticulationBody::ReducedSpace ArticulationBody::JointPosition() {
  return Ensure() ? articulation->JointPosition(linkIndex + 1) : ReducedSpace(0);
}
void ArticulationBody::SetJointPosition(const ReducedSpace& value) {
  if (!Ensure()) return;
  articulation->SetJointPosition(linkIndex + 1, value);
  articulation->UpdateKinematics(true);
}
ArticulationBody::ReducedSpace ArticulationBody::JointVelocity() {
  return Ensure() ? articulation->JointVelocity(linkIndex + 1) : ReducedSpace(0);
}
void ArticulationBody::SetJointVelocity(const ReducedSpace& value) {
  if (Ensure()) articulation->SetJointVelocity(linkIndex + 1, value);
}
// The count comes from the built link because a body that was never given a force still holds a
// default value with count 0.
ArticulationBody::ReducedSpace ArticulationBody::JointForce() {
  if (!Ensure()) return ReducedSpace(0);
  ReducedSpace r = pendingJointForce;
  r.dofCount = articulation->links[linkIndex + 1].dofs;
  return r;
}
// Replaces the earlier torque instead of adding to it. The caller's dofCount is overridden by the
// joint's, so a revolute joint uses values[0] only, and only components within that count can wake
// the articulation.
void ArticulationBody::SetJointForce(const ReducedSpace& value) {
  if (!Ensure()) return;
  pendingJointForce = value;
  pendingJointForce.dofCount = articulation->links[linkIndex + 1].dofs;
  for (int k = 0; k < pendingJointForce.dofCount; ++k)
    if (pendingJointForce.values[k] != 0) articulation->WakeUp();
}

// --- whole-articulation arrays ---
namespace {
// Sizes the array and fills the link values; the six root entries stay zero for the caller to
// write. With a revolute link starting at 6 and a spherical one at 7, totalDofs is 4, the length
// is 10 and the spherical values land in 7 to 9.
template <class Get>
int Gather(Articulation* a, std::vector<float>& out, Get&& get) {
  out.assign(6 + a->totalDofs, 0);
  for (size_t i = 1; i < a->links.size(); ++i) {
    ArticulationBody::ReducedSpace r = get((int)i);
    for (int k = 0; k < r.dofCount; ++k) out[a->links[i].dofStart + k] = r.values[k];
  }
  return (int)out.size();
}
template <class Set>
void Scatter(Articulation* a, const std::vector<float>& values, Set&& set) {
  for (size_t i = 1; i < a->links.size(); ++i) {
    const auto& l = a->links[i];
    // A link whose values do not all fit is skipped whole, so a short array leaves it unchanged. A
    // spherical joint starting at 7 needs 10 values; given 9, it keeps its state.
    if (l.dofs == 0 || l.dofStart + l.dofs > (int)values.size()) continue;
    ArticulationBody::ReducedSpace r(l.dofs);
    for (int k = 0; k < l.dofs; ++k) r.values[k] = values[l.dofStart + k];
    set((int)i, r);
  }
}
}  // namespace

int ArticulationBody::GetJointPositions(std::vector<float>& out) {
  out.clear();
  if (!Ensure()) return 0;
  Articulation* a = articulation;
  Gather(a, out, [&](int i) { return a->JointPosition(i); });
  btTransform f = a->Frame(0);
  // The logarithm turns the rotation into a rotation vector; SetJointPositions() reverses it with
  // Exp.
  Vector3 rv = Quaternion::Log(FromBt(f.getRotation()));
  for (int k = 0; k < 3; ++k) {
    out[k] = f.getOrigin()[k];
    out[3 + k] = rv[k];
  }
  return (int)out.size();
}
int ArticulationBody::GetJointVelocities(std::vector<float>& out) {
  out.clear();
  if (!Ensure()) return 0;
  Articulation* a = articulation;
  Gather(a, out, [&](int i) { return a->JointVelocity(i); });
  btVector3 v = a->multiBody->getBaseVel(), w = a->multiBody->getBaseOmega();
  for (int k = 0; k < 3; ++k) {
    out[k] = v[k];
    out[3 + k] = w[k];
  }
  return (int)out.size();
}
int ArticulationBody::GetJointForces(std::vector<float>& out) {
  out.clear();
  if (!Ensure()) return 0;
  Articulation* a = articulation;
  Gather(a, out, [&](int i) { return a->links[i].body->JointForce(); });
  // Only the root's pending force and torque have a place in the array; those of the links are not
  // reported.
  ArticulationBody* r = a->links[0].body;
  for (int k = 0; k < 3; ++k) {
    out[k] = r->pendingForce[k];
    out[3 + k] = r->pendingTorque[k];
  }
  return (int)out.size();
}
void ArticulationBody::SetJointPositions(const std::vector<float>& values) {
  if (!Ensure()) return;
  Articulation* a = articulation;
  // The joints are set through the articulation directly, not through each body's setter, so
  // kinematics are updated once at the end, after the base pose is in place too.
  Scatter(a, values, [&](int i, const ReducedSpace& r) { a->SetJointPosition(i, r); });
  if (values.size() >= 6) {
    Quaternion q = Quaternion::Exp({values[3], values[4], values[5]});
    // The base frame sits at the root's centre of mass, so these three values are that point and
    // not the node's position.
    a->multiBody->setBaseWorldTransform(btTransform(ToBt(q), btVector3(values[0], values[1], values[2])));
  }
  a->WakeUp();
  a->UpdateKinematics(true);
}
void ArticulationBody::SetJointVelocities(const std::vector<float>& values) {
  if (!Ensure()) return;
  Articulation* a = articulation;
  Scatter(a, values, [&](int i, const ReducedSpace& r) { a->SetJointVelocity(i, r); });
  if (values.size() >= 6) {
    a->multiBody->setBaseVel(btVector3(values[0], values[1], values[2]));
    a->multiBody->setBaseOmega(btVector3(values[3], values[4], values[5]));
  }
  // The base velocity was written straight into the multibody, so velocities cached for the bodies
  // no longer match it.
  a->InvalidateVelocities();
  a->WakeUp();
}
void ArticulationBody::SetJointForces(const std::vector<float>& values) {
  if (!Ensure()) return;
  Articulation* a = articulation;
  Scatter(a, values, [&](int i, const ReducedSpace& r) { a->links[i].body->SetJointForce(r); });
  if (values.size() >= 6) {
    ArticulationBody* r = a->links[0].body;
    // Overwrites whatever AddForce() and AddTorque() had gathered on the root.
    r->pendingForce = {values[0], values[1], values[2]};
    r->pendingTorque = {values[3], values[4], values[5]};
    r->WakeIfNonZero(r->pendingForce, r->pendingTorque);
  }
}
void ArticulationBody::GetDofStartIndices(std::vector<int>& out) {
  out.clear();
  if (!Ensure()) return;
  for (auto& l : articulation->links) out.push_back(l.dofStart);
  // The root's own six entries open the array, so its start is reported as 0.
  out[0] = 0;
}

// --- pose and motion ---
void ArticulationBody::TeleportRoot(Vector3 position, Quaternion rotation) {
  if (!Ensure()) return;
  Articulation* a = articulation;
  ArticulationBody* r = a->links[0].body;
  // The multibody wants the centre of mass, so the node pose is converted: the offset is scaled
  // first, then rotated. With centerOfMass (0, 0.1, 0) and a node scale of 2, the base goes 0.2
  // along the rotated y axis from the given position.
  Vector3 com = position + rotation * Vector3::Scale(r->centerOfMass, r->GetNode()->LossyScale());
  a->multiBody->setBaseWorldTransform(ToBtTransform(com, rotation));
  a->WakeUp();
  a->UpdateKinematics(true);
}

Vector3 ArticulationBody::WorldCenterOfMass() {
  if (!Ensure()) return GetNode() ? GetNode()->TransformPoint(centerOfMass) : Vector3::zero();
  return FromBt(articulation->Frame(linkIndex + 1).getOrigin());
}
// Follows the node's transform, not the multibody, so it also works while the body is inactive.
Vector3 ArticulationBody::AnchorWorldPosition() { return GetNode() ? GetNode()->TransformPoint(anchorPosition) : anchorPosition; }
Vector3 ArticulationBody::Velocity() { return Ensure() ? FromBt(articulation->LinearVelocity(linkIndex + 1)) : Vector3::zero(); }
Vector3 ArticulationBody::AngularVelocity() {
  return Ensure() ? FromBt(articulation->AngularVelocity(linkIndex + 1)) : Vector3::zero();
}
void ArticulationBody::SetVelocity(Vector3 value) {
  if (Ensure()) articulation->SetBodyVelocity(linkIndex + 1, ToBt(value), false);
}
void ArticulationBody::SetAngularVelocity(Vector3 value) {
  if (Ensure()) articulation->SetBodyVelocity(linkIndex + 1, ToBt(value), true);
}
float ArticulationBody::KineticEnergy() {
  if (!Ensure()) return 0;
  int i = linkIndex + 1;
  btVector3 v = articulation->LinearVelocity(i), w = articulation->AngularVelocity(i);
  // Half of m·v² plus ω·Iω. A 2 kg body moving at 3 m/s without spin gives 9 J.
  return 0.5f * (mass * v.length2() + w.dot(articulation->WorldInertiaApply(i, w)));
}
Vector3 ArticulationBody::GetPointVelocity(Vector3 worldPoint) {
  if (!Ensure()) return Vector3::zero();
  int i = linkIndex + 1;
  btVector3 com = articulation->Frame(i).getOrigin();
  // Spin adds ω × r, with r measured from the centre of mass: 2 rad/s about z at a point 0.5 m
  // along x adds 1 m/s along y.
  return FromBt(articulation->LinearVelocity(i) + articulation->AngularVelocity(i).cross(ToBt(worldPoint) - com));
}

void ArticulationBody::SetMass(float value) {
  if (!Ensure()) {
    mass = value;
    return;
  }
  articulation->SetMass(linkIndex + 1, value);
}
Vector3 ArticulationBody::InertiaTensor() {
  // Without an articulation this is the raw field, before inertiaScale, and may be zero.
  if (!Ensure()) return inertiaTensor;
  return FromBt(articulation->links[linkIndex + 1].inertia);
}
void ArticulationBody::SetInertiaTensor(Vector3 value) {
  // Stored before Ensure(), so a rebuild triggered there already sees the new value.
  inertiaTensor = value;
  if (!Ensure()) return;
  int i = linkIndex + 1;
  float k = inertiaScale > 0 ? inertiaScale : 1;
  // Zero falls back to the inertia from the colliders. A scale of 0 or less counts as 1; a scale
  // of 2 turns (0.1, 0.2, 0.1) into (0.2, 0.4, 0.2).
  articulation->SetInertia(i, (value == Vector3::zero() ? articulation->links[i].shapes.inertia : ToBt(value)) * k);
}

// --- sleeping ---
bool ArticulationBody::IsSleeping() { return Ensure() && articulation->Asleep(); }
void ArticulationBody::WakeUp() {
  if (Ensure()) articulation->WakeUp();
}

// --- forces ---
void ArticulationBody::WakeIfNonZero(Vector3 force, Vector3 torque) {
  // A controller that goes limp keeps calling with zeros; those must let the body sleep.
  if (articulation && (force != Vector3::zero() || torque != Vector3::zero())) articulation->WakeUp();
}

void ArticulationBody::AddForce(Vector3 force, ForceMode mode) {
  if (!Ensure()) return;
  int i = linkIndex + 1;
  switch (mode) {
    case ForceMode::Force: pendingForce += force; WakeIfNonZero(force, Vector3::zero()); break;
    // Converted to a force with the mass at the time of the call: 10 m/s² on 2 kg adds 20 N.
    case ForceMode::Acceleration: pendingForce += force * mass; WakeIfNonZero(force, Vector3::zero()); break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      // Mass times the velocity change is the impulse a free body would need. Joints pass part of
      // it on, so a linked body may change by less; SetVelocity() reaches an exact value.
      Vector3 j = mode == ForceMode::Impulse ? force : force * mass;
      articulation->ApplyImpulse(i, articulation->Frame(i).getOrigin(), ToBt(j), btVector3(0, 0, 0));
      break;
    }
  }
}
void ArticulationBody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!Ensure()) return;
  int i = linkIndex + 1;
  switch (mode) {
    case ForceMode::Force: pendingTorque += torque; WakeIfNonZero(Vector3::zero(), torque); break;
    case ForceMode::Acceleration:
      // Inertia differs by axis and turns with the body, so the world inertia is applied as a
      // whole instead of a single factor.
      pendingTorque += FromBt(articulation->WorldInertiaApply(i, ToBt(torque)));
      WakeIfNonZero(Vector3::zero(), torque);
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      btVector3 j = mode == ForceMode::Impulse ? ToBt(torque) : articulation->WorldInertiaApply(i, ToBt(torque));
      articulation->ApplyImpulse(i, articulation->Frame(i).getOrigin(), btVector3(0, 0, 0), j);
      break;
    }
  }
}
void ArticulationBody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  if (!Ensure()) return;
  int i = linkIndex + 1;
  Vector3 com = FromBt(articulation->Frame(i).getOrigin());
  switch (mode) {
    case ForceMode::Force:
      pendingForce += force;
      // Moves the force to the centre of mass and adds its moment: 10 N along y, 0.5 m out along
      // x, gives 5 N·m about z. A zero force gives zero moment, so testing the force alone is
      // enough for waking.
      pendingTorque += Vector3::Cross(position - com, force);
      WakeIfNonZero(force, Vector3::zero());
      break;
    case ForceMode::Acceleration: AddForceAtPosition(force * mass, position, ForceMode::Force); break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      Vector3 j = mode == ForceMode::Impulse ? force : force * mass;
      // The impulse is given at the point itself, so its leverage needs no separate angular part.
      articulation->ApplyImpulse(i, ToBt(position), ToBt(j), btVector3(0, 0, 0));
      break;
    }
  }
}
void ArticulationBody::AddRelativeForce(Vector3 force, ForceMode mode) {
  // Only the node's rotation is applied, so node scale does not change the force's size.
  AddForce(GetNode() ? GetNode()->Rotation() * force : force, mode);
}
