/*
 * Walks a ragdoll by scoring both legs in each physics step and letting the better one carry him.
 * ManualStart must come first, since it sets up the controllers that the step uses. The step aims
 * the hips and head, then updates the scores, picks the pivot leg, sets a goal for each foot and
 * turns the goals into knee and hip angles. Landing reports feed it through the land normals and
 * thigh flags, which fade or are cleared at its end. Variants alter the step through the mode it
 * builds and a few virtual hooks.
 */
#include "game/men/ManDefaultCtrl2.h"

#include <cassert>
#include <cfloat>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "engine/physics/ArticulationBodyUtility.h"
#include "engine/physics/Collision.h"
#include "game/ManPart.h"
#include "math/MathUtility.h"

TW_REGISTER_COMPONENT(ManDefaultCtrl2)

namespace {
// A hip target beyond 150° means the leg has folded through itself.
constexpr float kEmergencyHipAngle = 2.6179938f;
// A land normal at least this long was set by a contact since the previous step.
constexpr float kFirmlyLanded = 0.999f;
}  // namespace

void ManDefaultCtrl2::ManualStart(IManLevel* level_, const Materials* materials, std::optional<Vector3> rgb) {
  // Must run before the lines below, which reach into the controllers it creates.
  ManDefault::ManualStart(level_, materials, rgb);
  // The shared start made the controllers; they take this family's gains.
  hipsPid->SetSettings(settings.hipsPid);
  headPid->SetSettings(settings.headPid);
  for (auto* p : {&thighLPid, &thighRPid}) (*p)->SetSettings(settings.thighPid);
  for (auto* p : {&shinLPid, &shinRPid}) (*p)->SetSettings(settings.shinPid);
  for (auto* p : {&forearmLPid, &forearmRPid}) (*p)->SetSettings(settings.forearmPid);
  assistThrustPid->SetSettings(settings.assistThrustPid);
  // Takes the root's rotation out, so each upper arm's starting pose is kept relative to the man.
  // A missing arm gets the identity, so that both controllers exist for ResetFamilyPids.
  Quaternion m = Quaternion::Inverse(GetNode()->Rotation());
  upperArmLPid.emplace(settings.upperArmPid, upperArmL ? m * upperArmL->GetNode()->Rotation() : Quaternion::identity());
  upperArmRPid.emplace(settings.upperArmPid, upperArmR ? m * upperArmR->GetNode()->Rotation() : Quaternion::identity());
  landNormalL = landNormalR = Vector3::zero();
}

// Called when control begins, so that what the controllers gathered while he was loose does not
// carry into the first controlled step. Needs ManualStart to have made the upper arm controllers.
void ManDefaultCtrl2::ResetFamilyPids() {
  ResetPids();
  upperArmLPid->Reset();
  upperArmRPid->Reset();
}

void ManDefaultCtrl2::UpdateParts(float deltaTime) {
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->ManualUpdate(deltaTime);
}

// Fields not set here keep the StepMode defaults: no head tilt, forearms pulled, speed factor 1.
ManDefaultCtrl2::StepMode ManDefaultCtrl2::MakeStepMode(bool wasAlive, bool pointerDown) const {
  StepMode mode;
  mode.controlled = wasAlive && pointerDown;
  mode.baseTiltXAngle = settings.baseTiltXAngle;
  mode.assist = HasAssistThrust();
  mode.stanceRatio = settings.effectiveLegLengthRatio;
  return mode;
}

void ManDefaultCtrl2::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                        Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck) {
  assert(hipsPid && upperArmLPid && "ManualStart must run before ManualFixedUpdate");
  assert(deltaTime > 0);
  bool wasAlive = BeginStep(deltaTime);
  GuardEnergy(1e10f);

  StepMode mode = MakeStepMode(wasAlive, pointerDown);
  // Has to read prevUnderControl before it is overwritten below, or the start of control would go
  // unnoticed.
  if (mode.controlled && !prevUnderControl) ResetFamilyPids();
  UpdateForceFactor(mode.controlled, settings.tenseSpeed, settings.relaxSpeed, deltaTime);
  prevUnderControl = mode.controlled;
  // The drag terms steer whenever the man is controlled.
  float tiltXAngle = mode.baseTiltXAngle + (mode.controlled ? settings.tiltX * deltaUp : 0);
  // With the defaults, a deltaRight of 0.1 gives -36°, and a deltaUp of 0.1 leans him to 15 + 9 =
  // 24°.
  float tiltZAngle = mode.controlled ? -settings.tiltZ * deltaRight : 0;

  Vector3 fwd = roadPose * Vector3::forward();
  Vector3 right = roadPose * Vector3::right();
  // About straight down, the side lean is a turn: a rightward drag turns him to the right.
  Vector3 moveDirection = hips ? DriveHips(roadPose, tiltXAngle, tiltZAngle, 1, deltaTime) : fwd;
  if (head) {
    Quaternion look = Quaternion::LookRotation(moveDirection, Vector3::up());
    // The extra pitch is applied on the left, so it turns about the road's right axis and not
    // about the head's own.
    if (mode.headTiltX != 0) look = Quaternion::AngleAxis(mode.headTiltX, right) * look;
    head->Body()->AddTorque(headPid->Update(head->GetNode()->Rotation(), look, deltaTime, 1) * forceFactor);
  }

  BeforeGait(deltaTime, pointerDown);
  // The gait reads both legs at once, so losing one leg part stops it for the other leg too.
  if (hips && thighL && thighR && lowerLegL && lowerLegR && footL && footR) {
    float speed = settings.baseSpeed * (settings.speedTiltFactor * deltaUp + 1) * mode.speedFactor;
    UpdateGait(deltaTime, Vector3::down(), HorizontalForward(*hips->GetNode()), speed, mode.stanceRatio);
  }

  if (hips) {
    // The thrust's goal velocity rests while the assist is withheld.
    if (mode.assist)
      ApplyAssistThrust(moveDirection, mode.controlled, settings.assistThrustAdaptation,
                        settings.assistThrustTargetSpeed, deltaTime);
    else
      lastThrust = Vector3::zero();
    // Both conditions must hold. With the road centre at 0 and a goal height of -20, a man at -12
    // is still alive and one at -21 dies.
    float y = hips->GetNode()->Position().y;
    if (y < roadCenter.y - 10 && y < goalHeightForDeathCheck) Die(CauseOfDeath::Fall);

    // Up crossed with the walking direction points to his right, hence minus for the left arm and
    // plus for the right. The targets hang on the hips' mass centre and so travel with him.
    if (mode.forearms) {
      Vector3 side = Vector3::Cross(Vector3::up(), moveDirection) * settings.forearmOffset.x;
      Vector3 offset = Vector3::up() * settings.forearmOffset.y + moveDirection * settings.forearmOffset.z;
      Vector3 com = hips->Body()->WorldCenterOfMass();
      PullForearm(forearmL, *forearmLPid, com - side + offset, deltaTime);
      PullForearm(forearmR, *forearmRPid, com + side + offset, deltaTime);
    }
  }

  // At the defaults and a 0.02 s step this is 0.84, so a normal not renewed by a contact drops
  // below kFirmlyLanded at once. The clamp keeps a long step from flipping the normal. It comes
  // after the gait, which must see fresh contacts at full length.
  float shrink = Mathf::Clamp01(1 - settings.landFactorDecay * deltaTime);
  landNormalL *= shrink;
  landNormalR *= shrink;
  ClearFootContacts();
  thighLLanded = thighRLanded = false;
  lastMoveForward = moveDirection;
}

// Moves the score towards a target made of how straight the foot is under the mass centre, a bonus
// for ground contact and a penalty for lifting off. A foot right below with land 1 and no lift has
// the target 1 + 0.5 = 1.5; at the default speed and 0.02 s a score of 0 becomes 0.96.
float ManDefaultCtrl2::UpdateGroundScore(float score, const LegPlane& leg, float awaySpeed, const Settings& s,
                                         float deltaTime) {
  float k = Mathf::Clamp01(s.groundScoreUpdateSpeed * deltaTime);
  float dz = leg.z - leg.zM;
  float length = std::sqrt(leg.y * leg.y + dz * dz);
  // A foot exactly at the hip has no direction and counts as 0, which avoids dividing by zero.
  float under = length > 0 ? leg.y / length : 0;
  // Speed towards the ground is cut to zero, so pressing down earns no bonus.
  float target = under + leg.land * s.groundScoreNormalFactor - s.groundScoreVelocityFactor * std::fmax(awaySpeed, 0.0f);
  return score + (target - score) * k;
}

bool ManDefaultCtrl2::ChoosePivot(float deltaTime) {
  // While the change timer is negative the current pivot cannot be outscored.
  float scoreL = lastGroundedIsL && timeSinceGroundedChanged < 0 ? FLT_MAX : groundScoreL;
  // FLT_MAX stands in for the current pivot's score, so the comparison below cannot turn against
  // it.
  float scoreR = !lastGroundedIsL && timeSinceGroundedChanged < 0 ? FLT_MAX : groundScoreR;
  bool pivotIsL = scoreL > scoreR;
  // Compares with the old pivot, so it must come before the next line. A change restarts the timer
  // at zero; otherwise it grows by the step.
  timeSinceGroundedChanged = pivotIsL == lastGroundedIsL ? timeSinceGroundedChanged + deltaTime : 0;
  lastGroundedIsL = pivotIsL;
  return pivotIsL;
}

int ManDefaultCtrl2::CalcGoals(bool pivotIsL, const LegPlane& left, const LegPlane& right, float stanceDepth,
                               float swingDepth, float step, const Settings& s, FootGoals& goals) {
  const LegPlane& pivot = pivotIsL ? left : right;
  const LegPlane& swing = pivotIsL ? right : left;
  bool firm = pivot.land >= kFirmlyLanded;
  // A firmly landed pivot foot pushes back by one stride step; otherwise it goes under the body.
  float pivotZ = firm ? pivot.z - step : pivot.zM + s.landZOffset;
  float swingZ = firm ? swing.zM + step * s.airZOffsetRatio : swing.zM;
  // References pick the side once, so the same lines fill the goals for either pivot.
  float& pivotY = pivotIsL ? goals.yL : goals.yR;
  float& swingY = pivotIsL ? goals.yR : goals.yL;
  pivotY = stanceDepth;
  swingY = swingDepth;
  (pivotIsL ? goals.zL : goals.zR) = pivotZ;
  (pivotIsL ? goals.zR : goals.zL) = swingZ;
  return (pivotIsL ? 10 : 20) + (firm ? 0 : 1);
}

// With l = 1 and the ratios 0.5 and 0.95, the goal (0.9, 0.6) is about 1.08 long and shrinks to
// about (0.79, 0.53).
void ManDefaultCtrl2::ClampGoal(float& y, float& z, float l, float minRatio, float maxRatio) {
  float length = std::sqrt(y * y + z * z);
  // A zero goal has no direction to stretch along and is left as it is.
  if (length <= 0) return;
  float clamped = Mathf::Clamp(length, l * minRatio, l * maxRatio);
  y *= clamped / length;
  z *= clamped / length;
}

void ManDefaultCtrl2::UpdateGait(float deltaTime, Vector3 hipsY, Vector3 hipsZ, float speed, float stanceRatio) {
  float l = thighLength + shinLength;
  // Measures a leg from its hip anchor: foot depth, foot forward, mass centre forward, and the
  // land normal's length as the land factor.
  auto plane = [&](const ManPart& thigh, const Node& foot, Vector3 landNormal) {
    Vector3 anchor = thigh.Body()->AnchorWorldPosition();
    Vector3 d = foot.Position() - anchor;
    return LegPlane{Vector3::Dot(hipsY, d), Vector3::Dot(hipsZ, d), Vector3::Dot(hipsZ, massCenter - anchor),
                    landNormal.Magnitude()};
  };
  LegPlane left = plane(*thighL, *footL, landNormalL);
  LegPlane right = plane(*thighR, *footR, landNormalR);
  // The lower leg's velocity along the land normal is its speed off the ground. As the normal
  // fades, so does the penalty, and without a landing it is zero.
  groundScoreL = UpdateGroundScore(groundScoreL, left, Vector3::Dot(lowerLegL->Body()->Velocity(), landNormalL),
                                   settings, deltaTime);
  groundScoreR = UpdateGroundScore(groundScoreR, right, Vector3::Dot(lowerLegR->Body()->Velocity(), landNormalR),
                                   settings, deltaTime);

  float stanceDepth = l * stanceRatio;
  FootGoals goals;
  // ChoosePivot runs inside this call and changes the pivot and its timer, so both scores must be
  // up to date by now and it may run just once per step.
  lastCase = CalcGoals(ChoosePivot(deltaTime), left, right, stanceDepth, stanceDepth * settings.hoverFootHeightRatio,
                       deltaTime * speed, settings, goals);
  // Replaces the goals but not lastCase, which still tells the gait case. Both feet go to stance
  // depth below the mass centre.
  if (StandUpReflex() && (thighLLanded || thighRLanded)) goals = {stanceDepth, left.zM, stanceDepth, right.zM};
  ClampGoal(goals.yL, goals.zL, l, settings.minLegLengthRatio, settings.maxLegLengthRatio);
  ClampGoal(goals.yR, goals.zR, l, settings.minLegLengthRatio, settings.maxLegLengthRatio);
  lastGoals = goals;
  DriveLeg(*thighL, *lowerLegL, goals.yL, goals.zL, *shinLPid, *thighLPid, hipsY, hipsZ, deltaTime);
  DriveLeg(*thighR, *lowerLegR, goals.yR, goals.zR, *shinRPid, *thighRPid, hipsY, hipsZ, deltaTime);
}

// Solves the leg as a triangle of thigh, shin and hip-to-goal distance. The knee target comes
// first because the hip target is worked out from it.
void ManDefaultCtrl2::DriveLeg(ManPart& thigh, ManPart& lowerLeg, float y, float z, Velbo::PidController1& shinPid,
                               Velbo::PidController1& thighPid, Vector3 hipsY, Vector3 hipsZ, float deltaTime) {
  float a = thighLength, b = shinLength, l = a + b;
  assert(a > 0 && b > 0 && "the leg lengths are measured at ManualStart");
  const Node& thighNode = *thigh.GetNode();
  const Node& shinNode = *lowerLeg.GetNode();
  // The distance is capped at the full leg length, as no triangle has a side longer than the other
  // two together. Subtracting π makes a straight leg 0 and a bent one negative: two halves of 0.5
  // reaching 0.9 give about -52°.
  float knee = MathUtility::CalcInteriorAngle(a, b, std::fmin(std::sqrt(y * y + z * z), l)) - MathUtility::Pi;
  UpdateJoint(hips->GetNode()->Right(), -shinNode.Up(), lowerLeg.Body(), CalcCurrentKneeAngle(shinNode, thighNode),
              knee, settings.effortDistance, shinPid, deltaTime, forceFactor);
  float hipTarget = Man::CalcHipsAngle(0, knee, a, b, y, z);
  // The whole branch from the hips is reset, not just this leg. The thigh is still driven below in
  // the same step.
  if (std::fabs(hipTarget) > kEmergencyHipAngle) {
    Log::Error("Emergency Reset");
    ArticulationBodyUtility::ResetBranch(hips->Body());
  }
  UpdateJoint(thighNode.Right(), -thighNode.Up(), thigh.Body(), CalcCurrentHipAngle(thighNode, hipsY, hipsZ),
              hipTarget, settings.effortDistance, thighPid, deltaTime, forceFactor);
}

// A fresh contact puts a unit normal back, whatever the old one had faded to, and this is what
// CalcGoals takes as firmly landed. Feet are recognised by the lower leg's body. The thigh flags
// last until the next step has used them.
void ManDefaultCtrl2::OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool isFootCollider) {
  // The shared report keeps the landed flags, contact points and the foot sound.
  ManDefault::OnLand(body, collision, entering, isFootCollider);
  if (lowerLegL && body == lowerLegL->Body())
    landNormalL = collision.contact.normal.Normalized();
  else if (lowerLegR && body == lowerLegR->Body())
    landNormalR = collision.contact.normal.Normalized();
  else if (thighL && body == thighL->Body())
    thighLLanded = true;
  else if (thighR && body == thighR->Body())
    thighRLanded = true;
}
