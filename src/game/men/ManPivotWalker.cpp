/*
 * Supplies the pieces from which a pivot-gait controller builds its physics step. StartWalker must
 * run first, since it creates the controllers and measures the legs that the other methods use. A
 * step then goes from BeginStep through Tense, the hips goal, the leg drives and the forearm pull
 * to EndStep. Contacts arrive through OnLand, which refreshes the land normals and the landing
 * clock that EndStep ages. forceFactor ties the step together: it scales the hips, head and
 * forearm efforts and is handed to the leg drives.
 */
#include "game/men/ManPivotWalker.h"

#include <cassert>
#include <cmath>

#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/Collision.h"
#include "game/ManPart.h"
#include "game/Player.h"
#include "game/men/ManDefault.h"
#include "math/MathUtility.h"

float ManPivotWalker::ApplyTiltMultiplier(float tiltX, float tiltXAngleMin, float multiplier) {
  // Scales the distance from the lower bound, not the angle itself: a lean of 30 with bound 10 and
  // multiplier 0.5 gives 20.
  return tiltXAngleMin + Mathf::Clamp01(multiplier) * (tiltX - tiltXAngleMin);
}

float ManPivotWalker::LeanShare(float hipsAngleGoal, float tiltXAngleMaxDegrees) {
  return std::sin(hipsAngleGoal) / std::sin(tiltXAngleMaxDegrees * Mathf::Deg2Rad);
}

Vector3 ManPivotWalker::ForearmOffset(float tiltX, float baseTiltXAngle, float tiltXAngleMax, Vector3 forearmOffset,
                                      Vector3 offsetAtMax) {
  // With base 18 and maximum 45, a lean of 31.5 gives a = 0.5 and a lean of 0 gives about -0.67.
  // If the maximum does not exceed the base, a = 0 avoids the division and keeps forearmOffset.
  float a = tiltXAngleMax > baseTiltXAngle ? (tiltX - baseTiltXAngle) / (tiltXAngleMax - baseTiltXAngle) : 0;
  return forearmOffset + (offsetAtMax - forearmOffset) * a;
}

bool ManPivotWalker::ChoosePivot(bool pivotIsL, float standL, float standR, float threshold) {
  if (standL > standR + threshold) return true;
  if (standR > standL + threshold) return false;
  // Within the threshold the present leg keeps standing, which stops the pivot flickering: 1.0
  // against 1.2 with threshold 0.3 changes nothing.
  return pivotIsL;
}

void ManPivotWalker::ClampGoalLength(float& y, float& z, float lMin, float lMax) {
  float length = std::sqrt(y * y + z * z);
  if (length <= 1e-5f) {
    // No direction to scale along: straight down at the shortest length.
    y = lMin;
    z = 0;
    return;
  }
  // Both parts share one factor, so the direction survives: (1.2, -1.6) has length 2, and with
  // lMax = 1 it becomes (0.6, -0.8).
  float k = Mathf::Clamp(length, lMin, lMax) / length;
  y *= k;
  z *= k;
}

void ManPivotWalker::StartWalker(IManLevel* level_, const Materials* materials, std::optional<Vector3> rgb,
                                 const Gains& gains) {
  assert(hips && thighL && lowerLegL && footL && "a man's template must set his parts");
  DressParts(materials, rgb);
  level = level_;
  alive = true;

  thighPidSettings = gains.thigh;
  shinPidSettings = gains.shin;
  // Takes the hips' and head's starting rotations relative to the man's own node, so the way he
  // faces at the start does not enter them.
  Quaternion m = Quaternion::Inverse(GetNode()->Rotation());
  hipsPid.emplace(gains.hips, m * hips->GetNode()->Rotation());
  headPid.emplace(gains.head, head ? m * head->GetNode()->Rotation() : Quaternion::identity());
  thighLPid.emplace(thighPidSettings);
  thighRPid.emplace(thighPidSettings);
  shinLPid.emplace(shinPidSettings);
  shinRPid.emplace(shinPidSettings);
  forearmLPid.emplace(gains.forearm);
  forearmRPid.emplace(gains.forearm);

  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->ManualStart(this);

  forceFactor = 0;
  landNormalL = landNormalR = Vector3::zero();
  energy = CalcEnergy(*this);
  // Only the left leg is measured, in its starting pose; DriveLegs uses these lengths for both
  // legs.
  thighLength = Vector3::Distance(thighL->Body()->AnchorWorldPosition(), lowerLegL->Body()->AnchorWorldPosition());
  shinLength = Vector3::Distance(lowerLegL->Body()->AnchorWorldPosition(), footL->Position());
  UpdateMassCenter();
}

void ManPivotWalker::Fix(const Velbo::PidSettings& pid) {
  assert(hips && "a man is fixed by his hips");
  fixPidSettings = pid;
  fixPid.emplace(fixPidSettings);
  fixPoint = hips->Body()->WorldCenterOfMass();
}

bool ManPivotWalker::BeginStep(float deltaTime, float energyGuard) {
  assert(hipsPid && "ManualStart must run before ManualFixedUpdate");
  assert(deltaTime > 0);
  UpdateMassCenter();
  // Read before the parts' steps and the energy guard, so the caller gets the state from the start
  // of the step even if one of them changes it.
  bool wasAlive = alive;
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->ManualFixedUpdate(deltaTime);
  GuardEnergy(energyGuard);
  return wasAlive;
}

void ManPivotWalker::Tense(bool controlled, float tenseSpeed, float relaxSpeed, float deltaTime) {
  if (controlled) {
    // At a tenseSpeed of 2 a limp man needs half a second to become fully tense.
    forceFactor = Mathf::Clamp01(forceFactor + tenseSpeed * deltaTime);
    // The controllers keep being updated while he is limp, so they are reset once as control
    // returns; otherwise errors gathered in that time would act as he tenses.
    if (!prevUnderControl) {
      for (auto* p : {&thighLPid, &thighRPid, &shinLPid, &shinRPid}) (*p)->Reset();
      hipsPid->Reset();
      headPid->Reset();
      forearmLPid->Reset();
      forearmRPid->Reset();
    }
  } else {
    forceFactor = Mathf::Clamp01(forceFactor - relaxSpeed * deltaTime);
  }
  prevUnderControl = controlled;
  // As with the default walker: the drives hold a tense man's joints, friction a limp one's.
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->Body()->jointFrictionScale = 1 - forceFactor;
}

Quaternion ManPivotWalker::HipsGoalFor(Quaternion roadPose, float tiltX, Quaternion sideLean, Vector3& m) const {
  Vector3 fwdH = Horizontal(roadPose * Vector3::forward());
  Vector3 rightH = Horizontal(roadPose * Vector3::right());
  Quaternion q0 = Quaternion::LookRotation(fwdH, Vector3::up());
  Quaternion q1 = Quaternion::AngleAxis(tiltX, rightH);
  // Applied from right to left: face along the road, lean about the road's right axis, then add
  // the side lean about its world axis. Another order would turn the later axes along with the
  // body.
  Quaternion goal = sideLean * q1 * q0;
  Vector3 g = goal * Vector3::forward();
  Vector3 roadUp = roadPose * Vector3::up();
  // Removes the part along the road's normal, so m runs along the road surface however far the
  // goal leans.
  m = (g - roadUp * Vector3::Dot(g, roadUp)).Normalized();
  return goal;
}

void ManPivotWalker::HoldOrientation(Quaternion goal, Vector3 m, float deltaTime) {
  hipsGoal = goal;
  if (hips) hips->Body()->AddTorque(hipsPid->Update(hips->GetNode()->Rotation(), goal, deltaTime, 1) * forceFactor);
  if (head) {
    // The head looks along m with world up, so it does not copy the hips' lean.
    Quaternion look = Quaternion::LookRotation(m, Vector3::up());
    head->Body()->AddTorque(headPid->Update(head->GetNode()->Rotation(), look, deltaTime, 1) * forceFactor);
  }
}

void ManPivotWalker::PullForearms(Vector3 o, Vector3 m, float deltaTime) {
  if (!hips) return;
  Vector3 com = hips->Body()->WorldCenterOfMass();
  Vector3 r = Vector3::Cross(Vector3::up(), m);
  auto pull = [&](ManPart* forearm, Velbo::PidController3& pid, float side) {
    if (!forearm) return;
    Vector3 goal = com + r * (side * o.x) + Vector3::up() * o.y + m * o.z;
    Vector3 f = pid.Update(forearm->Body()->WorldCenterOfMass(), goal, deltaTime) * forceFactor;
    forearm->Body()->AddForce(f);
    // The hips take the opposite force, so the pull adds no net force to the man as a whole.
    hips->Body()->AddForce(-f);
  };
  pull(forearmL, *forearmLPid, -1);
  pull(forearmR, *forearmRPid, 1);
}

void ManPivotWalker::HoldFixPoint(float deltaTime) {
  // Does nothing until Fix has created the controller; the force is not scaled by forceFactor, so
  // it holds a limp man too.
  if (!fixPid || !hips) return;
  hips->Body()->AddForce(fixPid->Update(hips->Body()->WorldCenterOfMass(), fixPoint, deltaTime));
}

void ManPivotWalker::CheckFall(Vector3 roadCenter, float goalHeight) {
  if (hips && ManDefault::HasFallen(hips->GetNode()->Position().y, roadCenter.y, goalHeight)) Die(CauseOfDeath::Fall);
}

void ManPivotWalker::ScaleLegGains(float g, const Velbo::PidSettings& thigh, const Velbo::PidSettings& shin) {
  thighPidSettings.kp = thigh.kp * g;
  thighPidSettings.ki = thigh.ki * g;
  shinPidSettings.kp = shin.kp * g;
  shinPidSettings.ki = shin.ki * g;
}

Vector3 ManPivotWalker::HipsForwardH() const { return Horizontal(hips->GetNode()->Forward()); }

void ManPivotWalker::DriveLegs(float yL, float zL, float yR, float zR, float hipsAngleGoal, float effortDistance,
                               float emergencyHipsAngle, bool kneeAsAncle, float deltaTime) {
  float l = thighLength + shinLength;
  Vector3 hZ = HipsForwardH();
  // Records the goals for the read-only views; each is already the final goal that its leg drive
  // receives.
  footGoalL = {yL, zL};
  footGoalR = {yR, zR};
  UpdateLeg(yL, zL, l, thighLength, shinLength, *lowerLegL, *thighL, *hips, *hips->GetNode(), forceFactor, deltaTime,
            Vector3::down(), hZ, *shinLPid, *thighLPid, hipsAngleGoal, effortDistance, emergencyHipsAngle,
            kneeAsAncle);
  UpdateLeg(yR, zR, l, thighLength, shinLength, *lowerLegR, *thighR, *hips, *hips->GetNode(), forceFactor, deltaTime,
            Vector3::down(), hZ, *shinRPid, *thighRPid, hipsAngleGoal, effortDistance, emergencyHipsAngle,
            kneeAsAncle);
}

void ManPivotWalker::EndStep(float deltaTime, float landFactorDecay, float timeRate, Vector3 m) {
  // The clamp keeps a long step from reversing the normals: decay 8 over 0.2 s would give -0.6,
  // and gives 0 instead.
  float k = Mathf::Clamp01(1 - landFactorDecay * deltaTime);
  landNormalL *= k;
  landNormalR *= k;
  timeSinceLastLand += timeRate * deltaTime;
  lastMoveForward = m;
  ClearFootContacts();
}

void ManPivotWalker::OnLand(ArticulationBody* body, const Collision& collision, bool entering,
                            bool /*isFootCollider*/) {
  onceLanded = true;
  int side = NoteFootContact(body, collision);
  // Any contact has already set onceLanded, but only a foot goes on from here; side 0 is the left
  // one.
  if (side < 0) return;
  (side == 0 ? landNormalL : landNormalR) = collision.contact.normal.Normalized();
  // A lasting contact keeps its land normal at unit length, while only a new one restarts the
  // clock and makes a sound.
  if (!entering) return;
  timeSinceLastLand = 0;
  PlayFootSound(collision.relativeVelocity.Magnitude());
}

void ManPivotWalker::OnHitGround(ManPart* part, Vector3 dv, Vector3 contactPoint, Vector3 contactNormal) {
  // Only a man owned by a Player asks for vibration; for others the hit is handled without it.
  bool players = GetOwner<Player>(GetNode()) != nullptr;
  HitGround(part, dv, contactPoint, contactNormal, players ? IManLevel::Vibration::Weak : IManLevel::Vibration::None);
}
