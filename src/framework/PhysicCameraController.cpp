/*
 * Steers a camera rig towards a goal pose by feeding PID output to its rigid body as
 * accelerations. FitByMove computes the goal, ManualFixedUpdate turns the remaining error into
 * force and torque, and ManualUpdate copies the resulting body pose to the controlled node.
 * Collision and trigger callbacks leave two normals behind that bend the next physics step, then
 * fade. ManualStart must come before the first FitByMove, because it sets the goal to the current
 * pose.
 */
#include "framework/PhysicCameraController.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/physics/Collision.h"

namespace Velbo {

namespace {
std::string FormatFloat(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", f);
  return buf;
}
}  // namespace

Vector3 PhysicCameraController::BodyPosition() const {
  return rigidbody ? rigidbody->Position() : GetNode()->Position();
}

Quaternion PhysicCameraController::BodyRotation() const {
  return rigidbody ? rigidbody->Rotation() : GetNode()->Rotation();
}

// An explicit control node wins over the camera's own node; null when neither is set, so callers
// check.
Node* PhysicCameraController::ControlNode() const {
  if (controlTransform) return controlTransform;
  return camera ? camera->GetNode() : nullptr;
}

// Without a camera a 60 degree view is assumed: tan(30°), about 0.577.
float PhysicCameraController::TanHalfVertical() const {
  float fov = camera ? camera->fieldOfView : 60.0f;
  return std::tan(fov * Mathf::Deg2Rad * 0.5f);
}

float PhysicCameraController::Aspect() const { return camera ? camera->Aspect() : 1.0f; }

// Starting with the current pose as goal means zero error, so the rig stays put until a goal is
// set. The controllers point at the rig's own gain fields, so a repeated call also drops an
// override.
void PhysicCameraController::ManualStart() {
  positionGoal = BodyPosition();
  rotationGoal = BodyRotation();
  positionController = std::make_unique<PidController3>(positionPid);
  rotationController = std::make_unique<PidControllerRotation>(rotationPid);
  if (rigidbody) rigidbody->SetMaxAngularVelocity(62.831856f);
}

void PhysicCameraController::FitByMove(Vector3 forward, float top, float bottom, float left, float right,
                                       const std::vector<Vector3>& points) {
  Vector3 origin = BodyPosition();
  Quaternion frame = Quaternion::LookRotation(forward, Vector3::up());
  Quaternion toFrame = Quaternion::Inverse(frame);
  float tanV = TanHalfVertical();
  float tanH = tanV * Aspect();

  Vector3 pl, pr, pb, pt;
  bool first = true;
  for (Vector3 w : points) {
    // Work relative to the body and along the view direction: x right, y up, z depth.
    Vector3 p = toFrame * (w - origin);
    if (first) {
      pl = pr = pb = pt = p;
      first = false;
      continue;
    }
    // Each pick compares points along the slope of one view edge, so depth counts as well as
    // sideways position.
    if (p.x + tanH * p.z < pl.x + tanH * pl.z) pl = p;
    if (p.x - tanH * p.z > pr.x - tanH * pr.z) pr = p;
    if (p.y + tanV * p.z < pb.y + tanV * pb.z) pb = p;
    if (p.y - tanV * p.z > pt.y - tanV * pt.z) pt = p;
  }
  // Margins become edge slopes: a left margin of 0.1 gives -0.8 * tanH. Left plus right, and top
  // plus bottom, must stay below 1, or the divisors below reach zero or change sign.
  float sL = (2 * left - 1) * tanH, sR = (1 - 2 * right) * tanH;
  float sB = (2 * bottom - 1) * tanV, sT = (1 - 2 * top) * tanV;
  float cL = pl.x - sL * pl.z, cR = pr.x - sR * pr.z;
  float cB = pb.y - sB * pb.z, cT = pt.y - sT * pt.z;
  // Intersects the two edge lines per axis. With slopes -1 and 1 and points at x -2 and 2, z 0,
  // the camera lands at x 0, z -2. The smaller z, further back, satisfies both the horizontal and
  // the vertical fit.
  Vector3 local{(sL * cR - sR * cL) / (sL - sR), (sB * cT - sT * cB) / (sB - sT),
                std::fmin((cR - cL) / (sL - sR), (cT - cB) / (sB - sT))};
  positionGoal = origin + frame * local;
  rotationGoal = Quaternion::LookRotation(forward, upVectorHint);
}

void PhysicCameraController::ManualFixedUpdate(float dt) {
  if (!positionController) ManualStart();
  Vector3 pos = BodyPosition();
  Vector3 e = positionGoal - pos;
  float into = Vector3::Dot(e, contactNormal);
  // Drops the part of the error that pushes into the surface, which lets the rig slide: error (1,
  // -2, 0) against normal (0, 1, 0) leaves (1, 0, 0). A half-faded normal removes only a quarter
  // of that part.
  if (into < 0) e = e - contactNormal * into;

  Vector3 a = positionController->Update(pos, pos + e + proximityNormal, dt);
  // A NaN would stay in the controller's integral and spoil every later step, so its memory is
  // cleared and this step pushes nothing.
  if (std::isnan(a.SqrMagnitude())) {
    positionController->Reset();
    a = Vector3::zero();
  }
  Vector3 w = rotationController->Update(BodyRotation(), rotationGoal, dt, 1);
  if (std::isnan(w.SqrMagnitude())) {
    rotationController->Reset();
    w = Vector3::zero();
  }
  if (rigidbody) {
    rigidbody->AddForce(a, ForceMode::Acceleration);
    rigidbody->AddTorque(w, ForceMode::Acceleration);
  }
  // Two thresholds give hysteresis: with 500 and 250, a demand of 300 leaves the collider as it
  // is.
  if (collider) {
    float demand = a.Magnitude();
    if (collider->enabled && demand > colliderDisableThreshold) {
      Log::Info("Disable collider " + FormatFloat(demand));
      collider->SetEnabled(false);
    } else if (!collider->enabled && demand < colliderEnableThreshold) {
      Log::Info("Re-Enabled collider " + FormatFloat(demand));
      collider->SetEnabled(true);
    }
  }
  // The clamp keeps a long step from turning the factor negative and flipping the normal.
  contactNormal *= Mathf::Clamp01(1 - contactNormalDecay * dt);
  proximityNormal *= Mathf::Clamp01(1 - proximityNormalDecay * dt);
  colliding = false;
  nearCollision = false;
}

void PhysicCameraController::ManualUpdate() {
  if (Node* n = ControlNode()) n->SetPositionAndRotation(BodyPosition(), BodyRotation());
}

// Jumps straight to the goal. Velocities and PID memory are cleared so that nothing gathered on
// the way pushes the rig off it again.
void PhysicCameraController::Converge() {
  if (rigidbody) {
    rigidbody->SetVelocity(Vector3::zero());
    rigidbody->SetAngularVelocity(Vector3::zero());
    rigidbody->SetPositionAndRotation(positionGoal, rotationGoal);
  } else {
    GetNode()->SetPositionAndRotation(positionGoal, rotationGoal);
  }
  if (positionController) positionController->Reset();
  if (rotationController) rotationController->Reset();
  if (Node* n = ControlNode()) n->SetPositionAndRotation(positionGoal, rotationGoal);
}

void PhysicCameraController::SetProximityAvoidance(float radius, float avoidance) {
  // The routines set this every physics step; a changed shape rebuilds the rig's body, which would
  // drop its contacts and cost a rebuild per step, so only a real change reaches the world.
  if (proximityCollider && proximityCollider->radius != radius) {
    proximityCollider->radius = radius;
    proximityCollider->MarkChanged();
  }
  proximityAvoidance = avoidance;
}

// Keep the enable threshold below the disable one; otherwise a demand between them toggles the
// collider on every step.
void PhysicCameraController::SetColliderSwitchingThreshold(float disableThreshold, float enableThreshold) {
  colliderDisableThreshold = disableThreshold;
  colliderEnableThreshold = enableThreshold;
}

// The gains are copied into members because the controllers keep only pointers to them. Takes
// effect only once the controllers exist; their integral and previous error carry over.
void PhysicCameraController::OverridePidSettings(const PidSettings& position, const PidSettings& rotation) {
  overridePosition = position;
  overrideRotation = rotation;
  if (positionController) positionController->SetSettings(overridePosition);
  if (rotationController) rotationController->SetSettings(overrideRotation);
}

void PhysicCameraController::ResetPidSettings() {
  if (positionController) positionController->SetSettings(positionPid);
  if (rotationController) rotationController->SetSettings(rotationPid);
}

void PhysicCameraController::OnContact(const Collision& collision) {
  // Normalizing restores full length on each contact, so fading starts over, and several contacts
  // blend into one direction.
  contactNormal = (contactNormal + collision.contact.normal).Normalized();
  colliding = true;
  nearCollision = true;
}

void PhysicCameraController::OnProximity(Collider* other) {
  // The trigger rides on the rig's own body and overlaps its solid ball all the time: that is not
  // geometry near the camera, and counting it would hold NearCollision on for good.
  if (other && rigidbody && other->AttachedRigidbody() == rigidbody) return;
  nearCollision = true;
  if (!other) return;
  Vector3 pos = BodyPosition();
  // A non-convex collider is not asked for its closest point; the push then goes straight up.
  Vector3 d = other->IsConvex() ? pos - other->ClosestPoint(pos) : Vector3::up();
  float sq = d.SqrMagnitude();
  // Dividing by the squared distance makes the push grow as 1/distance: avoidance 2 and a 0.02 s
  // step give 0.08 at distance 0.5 and 0.04 at 1. A zero distance has no direction and is skipped.
  if (sq > 0) proximityNormal += d * (proximityAvoidance * Time::FixedDeltaTime() / sq);
}

}  // namespace Velbo

TW_REGISTER_COMPONENT(Velbo::PhysicCameraController)
