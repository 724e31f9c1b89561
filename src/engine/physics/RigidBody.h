#pragma once
// A single rigid body (btRigidBody) moving its node. Its colliders are those on its node and on
// descendant nodes that carry no body of their own. Velocities are world-space, angular ones in rad/s.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Serialization.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/Vector3.h"
#include "engine/physics/ForceMode.h"

class btRigidBody;
class Collider;

class RigidBody : public Component {
  TW_FIELDS(RigidBody)

 public:
  template <class V>
  void Fields(V& v) {
    v("mass", mass);
    v("centerOfMass", centerOfMass);
    v("inertiaTensor", inertiaTensor);
    v("isKinematic", isKinematic);
    v("useGravity", useGravity);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("maxAngularVelocity", maxAngularVelocity);
  }

  // Fields as a template sets them; at run time change them through the setters below.
  float mass = 1;
  // Centre of mass in node space (node scale applies).
  Vector3 centerOfMass;
  // Principal moments about the node axes at the centre of mass; zero means "from the colliders".
  Vector3 inertiaTensor;
  // A kinematic body follows its node (moved by code) and pushes dynamic bodies.
  bool isKinematic = false;
  bool useGravity = true;
  // Linear and angular damping, Bullet's meaning (fraction of velocity lost per second).
  float drag = 0;
  float angularDrag = 0.05f;
  // Angular speed cap in rad/s, applied after every sub-step; 0 or less means no cap.
  float maxAngularVelocity = 7;

  RigidBody();
  ~RigidBody() override;

  // Pose of the node (the body's frame).
  Vector3 Position();
  Quaternion Rotation();
  // Teleports the body (and its node); velocities are kept.
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);

  Vector3 Velocity();
  void SetVelocity(Vector3 value);
  Vector3 AngularVelocity();
  void SetAngularVelocity(Vector3 value);
  Vector3 WorldCenterOfMass();
  // Velocity of the body's material at a world point.
  Vector3 GetPointVelocity(Vector3 worldPoint);

  float Mass() const { return mass; }
  void SetMass(float value);
  // Principal moments actually used (computed or set).
  Vector3 InertiaTensor();
  void SetInertiaTensor(Vector3 value);
  void SetKinematic(bool value);
  void SetUseGravity(bool value);
  void SetDrag(float value);
  void SetAngularDrag(float value);
  void SetMaxAngularVelocity(float value) { maxAngularVelocity = value; }

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: the force at the centre of mass plus its torque about it.
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  // Forces given in node space.
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);

  // --- engine internals ---
  // The Bullet body, null while it takes no part (not registered, inactive, or not yet built).
  btRigidBody* Bullet() const;
  void OnActiveChanged(bool activeInHierarchy) override;
  void OnDestroy() override;

 private:
  friend class PhysicsScene::Internals;
  // Makes sure the body is built and in its world; false when it takes no part now.
  bool Ensure();
  void Build();
  void Release();
  void WriteNode();

  // The scene it is registered in and its record there (PhysicsScene::RigidBodyRecord, which owns
  // the Bullet body, its shapes and trigger objects), -1 when none.
  PhysicsScene* scene = nullptr;
  int record = -1;
  bool dirty = true;
  Vector3 computedInertia;
  // Forces of the coming step (world frame), re-applied before every sub-step.
  Vector3 pendingForce;
  Vector3 pendingTorque;
  // Kinematic bodies move from the pose at the start of a step to their node's pose over the sub-steps.
  Vector3 kinematicFromPosition, kinematicToPosition;
  Quaternion kinematicFromRotation, kinematicToRotation;
};
