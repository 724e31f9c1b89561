/*
 * Declares the rig's tunable settings, its runtime state and the calls that drive it. The public
 * data fields are the settings, and Fields passes them by name to a visitor; the private members
 * are rebuilt or refreshed while running. Enter and stay callbacks share one handler per kind, so
 * a lasting contact keeps renewing what the next ManualFixedUpdate reads.
 */
#pragma once
// Camera rig carried by a rigid body: PID controllers push the body towards a goal pose chosen by
// framing, so the camera collides with the course and slides along it instead of passing through.
#include <limits>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Serialization.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/ITriggerReceiver.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "framework/PidController3.h"
#include "framework/PidControllerRotation.h"
#include "framework/PidSettings.h"

namespace Velbo {

class PhysicCameraController : public Component, public ICollisionReceiver, public ITriggerReceiver {
 public:
  // May be null: the node's own pose is then read, and steps apply no force, so only Converge
  // moves the rig.
  RigidBody* rigidbody = nullptr;
  // The running controllers read these gains through pointers, so a change acts from the next step
  // unless an override is active.
  PidSettings positionPid{1, 0.1f, 0.05f};
  PidSettings rotationPid{1, 0.1f, 0.05f};
  Camera* camera = nullptr;
  Node* controlTransform = nullptr;
  Vector3 upVectorHint{0, 1, 0};
  Collider* collider = nullptr;
  SphereCollider* proximityCollider = nullptr;
  // Both thresholds are compared with the length of the acceleration the position controller asks
  // for.
  float colliderDisableThreshold = 500;
  float colliderEnableThreshold = 250;
  // Share of the normal lost per second, applied step by step: 1 with a 0.02 s step keeps 98
  // percent. At 0 the normal never fades.
  float contactNormalDecay = 1;
  float proximityNormalDecay = 1;
  // At 0 a nearby collider still raises nearCollision but pushes nothing.
  float proximityAvoidance = 0;

  // A new setting has to be listed here too, or visitors will not see it.
  template <class V>
  void Fields(V& v) {
    v("rigidbody", rigidbody);
    v("positionPid", positionPid);
    v("rotationPid", rotationPid);
    v("camera", camera);
    v("controlTransform", controlTransform);
    v("upVectorHint", upVectorHint);
    v("collider", collider);
    v("proximityCollider", proximityCollider);
    v("colliderDisableThreshold", colliderDisableThreshold);
    v("colliderEnableThreshold", colliderEnableThreshold);
    v("contactNormalDecay", contactNormalDecay);
    v("proximityNormalDecay", proximityNormalDecay);
    v("proximityAvoidance", proximityAvoidance);
  }
  TW_FIELDS(PhysicCameraController)

  Vector3 PositionGoal() const { return positionGoal; }
  Quaternion RotationGoal() const { return rotationGoal; }
  RigidBody* Rigidbody() const { return rigidbody; }
  bool Colliding() const { return colliding; }
  // Also true for solid contact. Like Colliding, it covers only what was reported since the last
  // ManualFixedUpdate, which clears both flags at its end.
  bool NearCollision() const { return nearCollision; }
  Vector3 ContactNormal() const { return contactNormal; }

  void ManualStart();
  // Sets the goal so that every point lies inside the view, with margins as fractions of the screen.
  void FitByMove(Vector3 forward, float topMargin, float bottomMargin, float leftMargin, float rightMargin,
                 const std::vector<Vector3>& points);
  void ManualFixedUpdate(float deltaTime);
  void ManualUpdate();
  void Converge();
  void SetUpVectorHint(Vector3 v) { upVectorHint = v; }
  void SetProximityAvoidance(float radius, float avoidance);
  void SetColliderSwitchingThreshold(float disableThreshold, float enableThreshold);
  void OverridePidSettings(const PidSettings& position, const PidSettings& rotation);
  void ResetPidSettings();

  void OnCollisionEnter(const Collision& collision) override { OnContact(collision); }
  void OnCollisionStay(const Collision& collision) override { OnContact(collision); }
  void OnTriggerEnter(Collider* other) override { OnProximity(other); }
  void OnTriggerStay(Collider* other) override { OnProximity(other); }

  // Tan of the half angles of the view; the camera's when there is one.
  float TanHalfVertical() const;
  float Aspect() const;

 private:
  void OnContact(const Collision& collision);
  void OnProximity(Collider* other);
  Vector3 BodyPosition() const;
  Quaternion BodyRotation() const;
  Node* ControlNode() const;

  bool colliding = false;
  bool nearCollision = false;
  Vector3 positionGoal;
  Quaternion rotationGoal;
  // Null until ManualStart, which ManualFixedUpdate takes as the sign that it must start the rig
  // itself.
  std::unique_ptr<PidController3> positionController;
  std::unique_ptr<PidControllerRotation> rotationController;
  // Storage the controllers point into while an override is active.
  PidSettings overridePosition, overrideRotation;
  // Unit length right after a contact, then shrinking, so its length tells how fresh the contact
  // is.
  Vector3 contactNormal;
  // Sum of the pushes from nearby colliders, added to the position error.
  Vector3 proximityNormal;
};

}  // namespace Velbo
