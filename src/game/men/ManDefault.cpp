/*
 * Turns pointer input and foot contacts into the torques and forces that make a jointed body walk.
 * ManualStart must come first, since it creates the controllers and measures the legs;
 * ManualFixedUpdate then does one control step: force factor, hips, head, legs, thrust, forearms.
 * For the legs, CalcCycle reads each foot's place on a closed loop as a phase, SchedulePhases and
 * NextGoalCycle choose the next phase, CalcPointOnCapsule turns it back into a point, and
 * UpdateOneLeg drives knee and hip towards it. OnLand supplies the contacts that UpdateLegs reads
 * and then clears.
 */
#include "game/men/ManDefault.h"

#include <cassert>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/Collision.h"
#include "game/ManPart.h"
#include "math/MathUtility.h"

TW_REGISTER_COMPONENT(ManDefault)

void ManDefault::ManualStart(IManLevel* level_, const Materials* materials, std::optional<Vector3> rgb) {
  // The hip controller starts from the hips, and the leg lengths are measured on the left leg.
  assert(hips && thighL && lowerLegL && footL && "a man's template must set his parts");
  DressParts(materials, rgb);
  level = level_;
  alive = true;

  // Taking out the root's rotation hands the controllers the hips' and head's starting orientation
  // in the man's own frame, whichever way he was placed.
  Quaternion m = Quaternion::Inverse(GetNode()->Rotation());
  hipsPid.emplace(settings.hipsPid, m * hips->GetNode()->Rotation());
  headPid.emplace(settings.headPid, head ? m * head->GetNode()->Rotation() : Quaternion::identity());
  thighLPid.emplace(settings.thighPid);
  thighRPid.emplace(settings.thighPid);
  shinLPid.emplace(settings.shinPid);
  shinRPid.emplace(settings.shinPid);
  forearmLPid.emplace(settings.forearmPid);
  forearmRPid.emplace(settings.forearmPid);
  assistThrustPid.emplace(settings.assistThrustPid);

  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->ManualStart(this);

  forceFactor = 0;
  landFactorL = landFactorR = 0;
  energy = CalcEnergy(*this);
  // Joint anchor to joint anchor for the thigh, knee anchor to foot position for the shin. Both
  // legs are later solved with these left-leg lengths, so a template needs legs of equal size.
  thighLength = Vector3::Distance(thighL->Body()->AnchorWorldPosition(), lowerLegL->Body()->AnchorWorldPosition());
  shinLength = Vector3::Distance(lowerLegL->Body()->AnchorWorldPosition(), footL->Position());
  UpdateMassCenter();
}

// Dereferences every optional controller, so it is valid only after ManualStart. The gait's phases
// and speeds are left as they are.
void ManDefault::ResetPids() {
  for (auto* p : {&thighLPid, &thighRPid, &shinLPid, &shinRPid}) (*p)->Reset();
  hipsPid->Reset();
  headPid->Reset();
  for (auto* p : {&forearmLPid, &forearmRPid, &assistThrustPid}) (*p)->Reset();
}

// The goal phases go into prevCycleL and prevCycleR, from which the next UpdateLegs measures phase
// speed. ManualStart does not touch these four values.
void ManDefault::SetGait(const GaitState& g) {
  cycleSpeedL = g.cycleSpeedL;
  cycleSpeedR = g.cycleSpeedR;
  prevCycleL = g.goalCycleL;
  prevCycleR = g.goalCycleR;
}

bool ManDefault::BeginStep(float deltaTime) {
  UpdateMassCenter();
  // Read before the parts take their steps, so a man who dies during them still counts as alive
  // for the rest of this control step.
  bool wasAlive = alive;
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->ManualFixedUpdate(deltaTime);
  return wasAlive;
}


void ManDefault::UpdateForceFactor(bool controlled, float tenseSpeed, float relaxSpeed, float deltaTime) {
  // At the default speeds of 4 and 1 per second, a limp man is fully tense after 0.25 s of control
  // and fully limp 1 s after losing it.
  forceFactor = Mathf::Clamp01(forceFactor + (controlled ? tenseSpeed : -relaxSpeed) * deltaTime);
  // The drives hold a tense man's joints; friction takes over as he goes limp, so that his limbs
  // come to rest instead of creeping on (and a tense man's joints cost the solver no friction rows).
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->Body()->jointFrictionScale = 1 - forceFactor;
}

void ManDefault::ApplyAssistThrust(Vector3 moveDirection, bool controlled, float adaptation, float targetSpeed,
                                   float deltaTime) {
  float k = adaptation * deltaTime;
  // Decay and gain balance at targetSpeed: with adaptation 2 and target 4, a speed of 4 loses k
  // and gains k each step. Without control the same decay takes the target back to zero. The clamp
  // keeps a long step from reversing the velocity.
  assistTargetVelocity *= Mathf::Clamp01(1 - k / targetSpeed);
  if (controlled) assistTargetVelocity += moveDirection * k;
  // Sideways speed is left out of the measurement, so drifting across the move direction does not
  // count as progress along it.
  Vector3 measured = moveDirection * Vector3::Dot(hips->Body()->Velocity(), moveDirection);
  Vector3 thrust = assistThrustPid->Update(measured, assistTargetVelocity, deltaTime) * forceFactor;
  // The assist only ever pushes along the move direction, never brakes.
  lastThrust = Vector3::Dot(thrust, moveDirection) > 0 ? thrust : Vector3::zero();
  if (lastThrust != Vector3::zero()) hips->Body()->AddForce(lastThrust);
}

// The two forces cancel, so reaching with the arms cannot push the man as a whole. A missing
// forearm is skipped, but the hips must exist.
void ManDefault::PullForearm(ManPart* forearm, Velbo::PidController3& pid, Vector3 goal, float deltaTime) {
  if (!forearm) return;
  Vector3 f = pid.Update(forearm->Body()->WorldCenterOfMass(), goal, deltaTime) * forceFactor;
  forearm->Body()->AddForce(f);
  hips->Body()->AddForce(-f);
}

void ManDefault::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                   Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck) {
  assert(hipsPid && "ManualStart must run before ManualFixedUpdate");
  assert(deltaTime > 0);
  bool wasAlive = BeginStep(deltaTime);

  landFactorL = Mathf::Clamp01(landFactorL - settings.landFactorDecay * deltaTime);
  landFactorR = Mathf::Clamp01(landFactorR - settings.landFactorDecay * deltaTime);
  GuardEnergy(1000);

  // A dead man counts as not controlled even while the pointer is held, so he goes limp through
  // the same path as a released one.
  bool controlled = wasAlive && pointerDown;
  float tiltXAngle = settings.baseTiltXAngle, tiltZAngle = 0;
  if (controlled) {
    // On the step where control begins, the controllers drop what they gathered while he was limp,
    // before his force factor rises again.
    if (!prevPointerDown) ResetPids();
    // A positive deltaRight gives a negative angle about an axis between forward and down, which
    // both leans and turns him to the right. A positive deltaUp adds to the forward lean: 10 at
    // tiltX 1 gives 25 degrees with the default base of 15.
    tiltZAngle = -settings.tiltZ * deltaRight;
    tiltXAngle = settings.baseTiltXAngle + settings.tiltX * deltaUp;
  }
  UpdateForceFactor(controlled, settings.tenseSpeed, settings.relaxSpeed, deltaTime);
  prevPointerDown = controlled;

  Vector3 fwd = roadPose * Vector3::forward();
  Vector3 right = roadPose * Vector3::right();
  Vector3 roadUp = roadPose * Vector3::up();

  // The side lean's axis lies two thirds of the way from the forward to straight down.
  Vector3 moveDirection = hips ? DriveHips(roadPose, tiltXAngle, tiltZAngle, 0.666f, deltaTime) : fwd;

  if (head) {
    // The goal is a fixed orientation that does not follow roadPose, unlike that of the hips.
    Vector3 torque = headPid->Update(head->GetNode()->Rotation(), Quaternion::identity(), deltaTime, 1);
    head->Body()->AddTorque(torque * forceFactor);
  }

  if (hips) {
    Vector3 hipsZ = HorizontalForward(*hips->GetNode());
    Vector3 hipsForward = hips->GetNode()->Forward();
    // If the hips' right axis points straight up or down, the horizontal forward has no length and
    // no angle can be taken; the lean then counts as 0.
    float lean = hipsZ.Magnitude() * hipsForward.Magnitude() < 1e-15f ? 0 : Vector3::Angle(hipsZ, hipsForward);
    // One missing leg part stops the control of both legs, since the gait needs two phases to
    // compare.
    if (thighL && thighR && lowerLegL && lowerLegR && footL && footR)
      UpdateLegs(deltaTime, Vector3::down(), hipsZ, CalcCycleSpeed(lean), tiltXAngle);
  }

  if (hips) {
    ApplyAssistThrust(moveDirection, controlled, settings.assistThrustAdaptation, settings.assistThrustTargetSpeed,
                      deltaTime);
    if (HasFallen(hips->GetNode()->Position().y, roadCenter.y, goalHeightForDeathCheck)) Die(CauseOfDeath::Fall);

    Vector3 com = hips->Body()->WorldCenterOfMass();
    // The hand goals are laid out in the road's axes around the hips' centre of mass, so they do
    // not swing round when the hips twist or lean.
    Vector3 offset = roadUp * settings.forearmOffset.y + fwd * settings.forearmOffset.z;
    PullForearm(forearmL, *forearmLPid, com - right * settings.forearmOffset.x + offset, deltaTime);
    PullForearm(forearmR, *forearmRPid, com + right * settings.forearmOffset.x + offset, deltaTime);
  }
  lastMoveForward = moveDirection;
}

// The hips must exist and the road's forward must not be vertical, since its horizontal part gives
// the heading. The returned direction comes from the goal, not from the hips' actual pose, so
// wobbling does not disturb the steering.
Vector3 ManDefault::DriveHips(Quaternion roadPose, float tiltXAngle, float tiltZAngle, float sideAxisDown,
                              float deltaTime) {
  Vector3 fwd = roadPose * Vector3::forward();
  Vector3 right = roadPose * Vector3::right();
  Vector3 roadUp = roadPose * Vector3::up();
  Vector3 fwdH = Vector3(fwd.x, 0, fwd.z).Normalized();
  Vector3 rightH = Vector3(right.x, 0, right.z).Normalized();
  Quaternion q0 = Quaternion::LookRotation(fwdH, Vector3::up());
  Quaternion q1 = Quaternion::AngleAxis(tiltXAngle, rightH);
  // With sideAxisDown 0 this would be a pure sideways roll, with 1 a pure turn. At 0.666 the axis
  // is 0.334 forward plus 0.666 down, so a side lean also changes the heading.
  Quaternion q2 = Quaternion::AngleAxis(tiltZAngle, fwdH + (Vector3::down() - fwdH) * sideAxisDown);
  // The rightmost rotation acts first: face along the road, lean forward, then lean sideways.
  hipsGoal = q2 * q1 * q0;
  Vector3 g = hipsGoal * Vector3::forward();
  Vector3 torque = hipsPid->Update(hips->GetNode()->Rotation(), hipsGoal, deltaTime, 1);
  hips->Body()->AddTorque(torque * forceFactor);
  return (g - roadUp * Vector3::Dot(g, roadUp)).Normalized();
}

// Pitching forward or back leaves the right axis unchanged, so this heading holds at steep leans,
// where a flattened forward axis would shrink or flip.
Vector3 ManDefault::HorizontalForward(const Node& hipsNode) {
  return Vector3::Cross(hipsNode.Right(), Vector3::up()).Normalized();
}

// With factor 1 and base speed 1, a lean of 30 degrees gives (0.5 + 1) * 1 = 1.5 cycles per
// second.
float ManDefault::CalcCycleSpeed(float leanDegrees) const {
  // The lean is measured in degrees; its sine is taken of the angle, not of the number of degrees
  // read as radians (which would swing the cycle speed wildly with every degree of lean).
  return (std::sin(leanDegrees * Mathf::Deg2Rad) * settings.tiltCycleSpeedFactor + 1) * settings.baseCycleSpeed;
}

// More than 40 below the road centre is always a fall; between 10 and 40 it is one only if he is
// also below the goal. With the road at 0 and the goal at -20, y = -15 is not a fall but -21 is.
bool ManDefault::HasFallen(float y, float roadCenterY, float goalHeight) {
  return y < roadCenterY - 40 || (y < roadCenterY - 10 && y < goalHeight);
}

// A single wrap is enough for the difference of two phases, which lies within [-1, 1]. For example
// 0.45 - (-0.45) = 0.9 becomes -0.1: the short way round the loop.
float ManDefault::WrapCycle(float c) {
  if (c < -0.5f) return c + 1;
  if (c > 0.5f) return c - 1;
  return c;
}

float ManDefault::NextGoalCycle(float measured, float multiplier, float baseCycleSpeed, float cycleSpeed,
                                float deltaTime) {
  // The lacking speed is cut off at 0, so a foot that is too fast, or has a negative multiplier,
  // gets its measured phase as goal: it is held, not sent back. With measured 0.49, multiplier 7,
  // both speeds 1 and a step of 0.02, n is 0.61 and wraps to -0.39.
  float n = measured + std::fmax(multiplier * baseCycleSpeed - cycleSpeed, 0.0f) * deltaTime;
  return n - std::floor(n + 0.5f);
}

void ManDefault::CalcPointOnCapsule(float& y, float& z, float cycle, float radius, float height, float yCenter) {
  float h = height - 2 * radius;
  float perimeter = 2 * MathUtility::Pi * radius + 2 * h;
  float c = cycle < 0 ? cycle + 0.5f : cycle;
  float s = c < 0.25f ? c : 0.5f - c;
  float d = s * perimeter;
  if (d < h / 2) {
    y = yCenter + radius;
    z = -d;
  } else {
    float theta = (d - h / 2) / radius;
    y = yCenter + radius * std::cos(theta);
    z = -h / 2 - radius * std::sin(theta);
  }
  if (c >= 0.25f) y = 2 * yCenter - y;
  // Negative phases were shifted by half a loop above, so reflecting the point through the centre
  // brings it back to its own side.
  if (cycle < 0) {
    y = 2 * yCenter - y;
    z = -z;
  }
}

// Inverse of CalcPointOnCapsule for points on the loop; a foot off the loop gets the phase of the
// spot it projects to. The position is folded into the lower rear quarter, where the arc gives a
// phase from 0 to 0.25, and the folds are then undone.
float ManDefault::CalcCycle(Vector3 anchor, Vector3 foot, Vector3 hipsY, Vector3 hipsZ, float radius, float zLength,
                            float centerY) {
  float h = zLength - 2 * radius;
  float perimeter = 2 * MathUtility::Pi * radius + 2 * h;
  Vector3 d = foot - (anchor + hipsY * centerY);
  float u = Vector3::Dot(d, hipsY);
  float w = Vector3::Dot(d, hipsZ);
  bool above = u < 0;
  if (above) {
    u = -u;
    w = -w;
  }
  bool front = w > 0;
  if (front) w = -w;
  float arc;
  if (h / 2 > std::fabs(w)) {
    arc = std::fabs(w);
  } else {
    // Angle round the rear semicircle's centre, from straight down towards the back, in the leg
    // plane (the same as world y and z for a man heading along +z).
    float pu = u;
    float pw = w + h / 2;
    arc = h / 2 + radius * std::atan2(-pw, pu);
  }
  float phase = arc / perimeter;
  if (front) phase = -phase;
  // The fold for the upper half was a reflection through the centre, which is half a loop;
  // WrapCycle brings results such as 0.6 back to -0.4.
  if (above) phase += 0.5f;
  return WrapCycle(phase);
}

void ManDefault::SchedulePhases(bool landedL, bool landedR, float d, float cycleDelay, bool footInStance, float& mL,
                                float& mR) {
  float f = cycleDelay;
  // With the default delay of 0.125, g is 7: a foot catching up is asked for seven times the base
  // speed. The delay must be above 0.
  float g = 1 / f - 1;
  // Column 0 means the right foot leads by less than the delay, 1 that the left one does, and 2
  // that they are far enough apart or exactly level. In the first two, the -g entry holds the
  // trailing foot until the gap has grown.
  int column = (0 < d && d < f) ? 0 : (-f < d && d < 0) ? 1 : 2;
  if (landedL && landedR) {
    const float l[] = {-g, g, 1}, r[] = {g, -g, 1};
    mL = l[column];
    mR = r[column];
  } else if (landedL) {
    const float r[] = {g, -g, g};
    mL = 1;
    mR = r[column];
  } else if (landedR) {
    const float l[] = {-g, g, g};
    mL = l[column];
    mR = 1;
  } else {
    // With both feet off the ground, a foot still over the bottom run pauses the phases instead of
    // sweeping on before it has touched down.
    float w = footInStance ? 0.0f : 1.0f;
    const float l[] = {-g, w, w}, r[] = {w, -g, w};
    mL = l[column];
    mR = r[column];
  }
}

float ManDefault::CalcCurrentHipAngle(const Node& thigh, Vector3 hipsY, Vector3 hipsZ) {
  Vector3 down = -thigh.Up();
  return MathUtility::NormalizeRadian(std::atan2(Vector3::Dot(down, hipsZ), Vector3::Dot(down, hipsY)));
}

// Zero for a straight leg and negative when the shin folds backwards, which is why UpdateOneLeg
// passes -bend as the target.
float ManDefault::CalcCurrentKneeAngle(const Node& shin, const Node& thigh) {
  return MathUtility::NormalizeRadian(
      std::atan2(Vector3::Dot(-shin.Up(), thigh.Forward()), Vector3::Dot(shin.Up(), thigh.Up())));
}

// Equal and opposite forces either side of the joint anchor turn the body without pushing it; the
// parent gets no counter-torque here. With axis and direction unit length and perpendicular, the
// torque is 2 * effortRadius * f * forceFactor, so f = 50 at radius 0.1 gives 10 when fully tense.
// The returned f is unscaled.
float ManDefault::UpdateJoint(Vector3 axis, Vector3 direction, ArticulationBody* body, float currentAngle,
                              float targetAngle, float effortRadius, Velbo::PidController1& pid, float deltaTime,
                              float forceFactor) {
  Vector3 anchor = body->AnchorWorldPosition();
  float f = pid.Update(currentAngle, targetAngle, deltaTime);
  Vector3 force = Vector3::Cross(axis, direction) * (f * forceFactor);
  body->AddForceAtPosition(force, anchor - direction * effortRadius);
  body->AddForceAtPosition(-force, anchor + direction * effortRadius);
  return f;
}

void ManDefault::UpdateOneLeg(ManPart& thigh, ManPart& lowerLeg, float y, float z, Velbo::PidController1& shinPid,
                              Velbo::PidController1& thighPid, Vector3 hipsY, Vector3 hipsZ, float deltaTime) {
  float a = thighLength, b = shinLength;
  // The knee's law of cosines divides by both.
  assert(a > 0 && b > 0 && "the leg lengths are measured at ManualStart");
  // A goal beyond reach is treated as a fully stretched leg, bend 0. With a = b = 0.5 and p = 0.5
  // the cosine is -0.5, a bend of 120 degrees. The clamp keeps acos defined for goals too close to
  // the hip and for rounding errors.
  float p = std::fmin(std::sqrt(y * y + z * z), a + b);
  float bend = std::acos(Mathf::Clamp((p * p - a * a - b * b) / (2 * a * b), -1.0f, 1.0f));
  const Node& thighNode = *thigh.GetNode();
  const Node& shinNode = *lowerLeg.GetNode();
  UpdateJoint(thighNode.Right(), -shinNode.Up(), lowerLeg.Body(), CalcCurrentKneeAngle(shinNode, thighNode), -bend,
              settings.effortDistance, shinPid, deltaTime, forceFactor);
  float hipTarget = Man::CalcHipsAngle(0, -bend, a, b, y, z);
  UpdateJoint(hips->GetNode()->Right(), -thighNode.Up(), thigh.Body(), CalcCurrentHipAngle(thighNode, hipsY, hipsZ),
              hipTarget, settings.effortDistance, thighPid, deltaTime, forceFactor);
}

void ManDefault::UpdateLegs(float deltaTime, Vector3 hipsY, Vector3 hipsZ, float baseCycleSpeed, float tiltAngleX) {
  float l = thighLength + shinLength;
  const Settings& s = settings;
  // More forward or backward tilt makes a rounder loop that lifts the feet higher. The default 15
  // degrees gives 0.1 + 0.3 * 15 / 90 = 0.15 of the leg length.
  float ratio = s.strideRadiusRatioMin +
                (s.strideRadiusRatioMax - s.strideRadiusRatioMin) * std::fmin(std::fabs(tiltAngleX) / 90, 1.0f);
  float r = l * ratio;
  // Puts the bottom run at effectiveLegLengthRatio of the leg length below the hip joint, so at
  // 0.95 the knee stays slightly bent with the foot right under it.
  float yCenter = l * s.effectiveLegLengthRatio - r;
  float zLength = MathUtility::CalcCapsuleLengthInCircle(l * (s.effectiveLegLengthRatio + 1) / 2, r, yCenter);
  float h = zLength - 2 * r;

  Vector3 anchorL = thighL->Body()->AnchorWorldPosition();
  Vector3 anchorR = thighR->Body()->AnchorWorldPosition();
  float cL = CalcCycle(anchorL, footL->Position(), hipsY, hipsZ, r, zLength, yCenter);
  float cR = CalcCycle(anchorR, footR->Position(), hipsY, hipsZ, r, zLength, yCenter);

  float k = Mathf::Clamp01(s.cycleSpeedUpdate * deltaTime);
  // prevCycleL holds the last step's goal phase, so a foot that fell short of its goal reads as
  // slower than it moved. The clamped k smooths the value and cannot overshoot it.
  cycleSpeedL += (WrapCycle(cL - prevCycleL) / deltaTime - cycleSpeedL) * k;
  cycleSpeedR += (WrapCycle(cR - prevCycleR) / deltaTime - cycleSpeedR) * k;

  // The phase at either end of the straight bottom run, h / 2 of arc from its middle.
  float stance = (h / 2) / (2 * MathUtility::Pi * r + 2 * h);
  bool inStance = (-stance <= cL && cL <= stance) || (-stance <= cR && cR <= stance);
  float mL, mR;
  SchedulePhases(LandedL(), LandedR(), WrapCycle(cR - cL), s.cycleDelay, inStance, mL, mR);

  float nL = NextGoalCycle(cL, mL, baseCycleSpeed, cycleSpeedL, deltaTime);
  float nR = NextGoalCycle(cR, mR, baseCycleSpeed, cycleSpeedR, deltaTime);
  float yL, zL, yR, zR;
  CalcPointOnCapsule(yL, zL, nL, r, zLength, yCenter);
  CalcPointOnCapsule(yR, zR, nR, r, zLength, yCenter);

  UpdateOneLeg(*thighL, *lowerLegL, yL, zL, *shinLPid, *thighLPid, hipsY, hipsZ, deltaTime);
  UpdateOneLeg(*thighR, *lowerLegR, yR, zR, *shinRPid, *thighRPid, hipsY, hipsZ, deltaTime);

  Drive(lowerLegL->Body(), footL->Position(), groundNormalL, landFactorL);
  Drive(lowerLegR->Body(), footR->Position(), groundNormalR, landFactorR);
  // Cleared after the scheduler has used the contacts, so a foot counts as landed in the next step
  // only if OnLand reports it again.
  ClearFootContacts();
  prevCycleL = nL;
  prevCycleR = nR;
}

// Opposes the foot's sliding along the ground and leaves motion along the normal alone. It is
// scaled by the land factor but not by the force factor, so a limp man's feet are braked too.
void ManDefault::Drive(ArticulationBody* body, Vector3 footPosition, Vector3 groundNormal, float landFactor) {
  Vector3 v = body->GetPointVelocity(footPosition);
  Vector3 vt = v - groundNormal * Vector3::Dot(groundNormal, v);
  body->AddForceAtPosition(vt * (-settings.driveFactor * landFactor), footPosition);
}

// Every contact of a foot renews its normal and sets its land factor back to 1, which then fades
// over about a second at the default decay. The sound is limited to the first touch, or a standing
// foot would keep sounding.
void ManDefault::OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool /*isFootCollider*/) {
  int side = NoteFootContact(body, collision);
  if (side < 0) return;
  (side == 0 ? groundNormalL : groundNormalR) = collision.contact.normal;
  (side == 0 ? landFactorL : landFactorR) = 1;
  if (entering) PlayFootSound(collision.relativeVelocity.Magnitude());
}

void ManDefault::OnHitGround(ManPart* part, Vector3 dv, Vector3 contactPoint, Vector3 contactNormal) {
  HitGround(part, dv, contactPoint, contactNormal, IManLevel::Vibration::None);
}
