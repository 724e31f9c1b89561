/*
 * Turns the pointer's offsets into a leaning hips goal and a depth and forward goal for each foot,
 * one physics step at a time. ManualFixedUpdate runs the base class's pieces in a fixed order from
 * BeginStep to EndStep, with UpdateLegs between them. UpdateLegs picks a standing foot and shapes
 * its goal from land normals and a landing clock, which contacts set and EndStep ages. A fresh
 * press sets justDownFactor, which then fades and feeds both the leg gains and the foot depth.
 */
#include "game/men/ManDefaultCtrl25.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "game/ManPart.h"

TW_REGISTER_COMPONENT(ManDefaultCtrl25)

void ManDefaultCtrl25::ManualStart(IManLevel* level_, const Materials* materials, std::optional<Vector3> rgb) {
  // The gains are matched by position, so their order must follow the Gains struct: hips, head,
  // thigh, shin, forearm.
  StartWalker(level_, materials, rgb,
              {settings.hipsPid, settings.headPid, settings.thighPid, settings.shinPid, settings.forearmPid});
}

void ManDefaultCtrl25::ManualUpdate(float deltaTime) {
  for (int i = 0; i < 10; ++i)
    if (ManPart* p = PartAt(i)) p->ManualUpdate(deltaTime);
}

Vector3 ManDefaultCtrl25::GroundPointBelow(Vector3 m, Vector3 n, float c) {
  // Solves Dot(n, p) = c on the vertical through m: n = (0.6, 0.8, 0), m = (1, 2, 0) and c = 0
  // give y = 2 - 2.2 / 0.8 = -0.75. With n.y = 0 the result is not finite, which UpdateLegs tests
  // for.
  return {m.x, m.y - (Vector3::Dot(n, m) - c) / n.y, m.z};
}

float ManDefaultCtrl25::SuspendedDepth(const Settings& s, float y, float f, float e, float vn, float timeSinceLand,
                                       float deltaTime) {
  // The spring term grows with the square of the shortfall: y = 0.6, f = 0.9, e = 1 and suspension
  // 1 give 0.6 + 0.09 / 0.9 = 0.7. The velocity term can only shorten the leg, because fmin drops
  // positive values.
  return y + s.suspension * e * (f - y) * (f - y) / f + std::fmin(s.suspensionVelocityFactor * vn * deltaTime, 0.0f) +
         s.timeRaiseFactor * timeSinceLand;
}

void ManDefaultCtrl25::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                         Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck) {
  const Settings& s = settings;
  if (!pointerDown)
    justDownFactor = 0;
  else if (!prevPointerDown)
    justDownFactor = 1;
  // BeginStep must stay the left operand: behind the pointer test, && would skip it whenever the
  // pointer is up.
  bool controlled = BeginStep(deltaTime, 1e10f) && (pointerDown || s.sitOnRelease);
  float tiltX = controlled ? s.baseTiltXAngle + s.inputSensitivityY * deltaUp : s.baseTiltXAngle;
  float tiltZ = controlled ? -s.inputSensitivityX * deltaRight : 0;
  Tense(controlled, s.tenseSpeed, s.relaxSpeed, deltaTime);
  // The multiplier acts on the unclamped lean: 68 degrees at 0.5 becomes 34, whereas clamping to
  // 45 first would give 22.5.
  tiltX = Mathf::Clamp(ApplyTiltMultiplier(tiltX, s.tiltXAngleMin, tiltMultiplier), s.tiltXAngleMin, s.tiltXAngleMax);
  prevPointerDown = pointerDown;

  // The default smoothing rate is the largest float: the product is infinite and clamps to 1.
  tiltZSmoothed += (tiltZ - tiltZSmoothed) * Mathf::Clamp01(s.tiltZSmoothing * deltaTime);
  Vector3 fwdH = Horizontal(roadPose * Vector3::forward());
  Vector3 axis = fwdH + (Vector3::down() - fwdH) * Mathf::Clamp01(s.tiltZAxisBlend);
  Vector3 m;
  Quaternion goal = HipsGoalFor(roadPose, tiltX, Quaternion::AngleAxis(tiltZSmoothed, axis), m);
  HoldOrientation(goal, m, deltaTime);

  if (hips && HasLegs()) UpdateLegs(deltaTime, tiltX * Mathf::Deg2Rad, pointerDown);
  CheckFall(roadCenter, goalHeightForDeathCheck);
  PullForearms(ForearmOffset(tiltX, s.baseTiltXAngle, s.tiltXAngleMax, s.forearmOffset, s.forearmOffsetYDrag), m,
               deltaTime);
  HoldFixPoint(deltaTime);
  // Has to follow UpdateLegs because it shrinks the land normals: at decay 8 and a 0.02 s step a
  // unit normal falls to 0.84, below the default landing threshold of 0.999.
  EndStep(deltaTime, s.landFactorDecay, 2, m);
  justDownFactor *= Mathf::Clamp01(1 - s.justDownFactorDecay * deltaTime);
}

void ManDefaultCtrl25::UpdateLegs(float deltaTime, float hipsAngleGoal, bool pointerDown) {
  const Settings& s = settings;
  float l = thighLength + shinLength;
  float F = l * s.effectiveLegLengthRatio;
  float K = F * s.liftRatio;
  float lMin = l * s.minLegLengthRatio, lMax = l * s.maxLegLengthRatio;
  Vector3 hZ = HipsForwardH();
  Vector3 M = massCenter;
  // At a largest lean of 45 degrees, a lean of 18 gives w = 0.309 / 0.707 = 0.44, so a thigh kp of
  // 2000 works at about 874. Upright and without a boost, kp and ki drop to zero.
  float w = LeanShare(hipsAngleGoal, s.tiltXAngleMax);
  float g = Mathf::Clamp01(justDownFactor * s.justDownPidBoost + std::fabs(w));
  ScaleLegGains(g, s.thighPid, s.shinPid);

  struct Foot {
    float y, z, zM, score;
    Vector3 p, hipVelocity, landNormal;
  } feet[2];
  ManPart* thighs[2] = {thighL, thighR};
  ManPart* shins[2] = {lowerLegL, lowerLegR};
  Node* footNodes[2] = {footL, footR};
  Vector3 normals[2] = {landNormalL, landNormalR};
  ArticulationBody* hipsBody = hips->Body();
  Vector3 V = hipsBody->Velocity();
  for (int i = 0; i < 2; ++i) {
    Foot& f = feet[i];
    CalcFootYz(f.y, f.z, *thighs[i], *footNodes[i], Vector3::down(), hZ);
    Vector3 anchor = thighs[i]->Body()->AnchorWorldPosition();
    f.zM = Vector3::Dot(hZ, M - anchor);
    f.p = footNodes[i]->Position();
    f.hipVelocity = hipsBody->GetPointVelocity(anchor);
    f.landNormal = normals[i];
  }

  bool groundFound = true;
  Vector3 C;
  if (s.footCenterEstimation) {
    // The ground plane through the lower foot, tilted by the recent contacts (the small upward term
    // makes it level when neither foot has touched lately).
    Vector3 n = (landNormalL + landNormalR + Vector3(0, 0.01f, 0)).Normalized();
    float c = std::fmin(Vector3::Dot(n, feet[0].p), Vector3::Dot(n, feet[1].p));
    C = GroundPointBelow(M, n, c);
    groundFound = std::isfinite(C.x) && std::isfinite(C.y) && std::isfinite(C.z);
  }
  for (int i = 0; i < 2; ++i) {
    Foot& f = feet[i];
    // Without the estimate, a foot is compared with a point one full leg length down: l = 1, 0.3
    // off sideways and depth 0.8 give 0.09 + 0.04 = 0.13.
    float d = s.footCenterEstimation ? (C - f.p).SqrMagnitude()
                                     : (f.p.x - M.x) * (f.p.x - M.x) + (f.p.z - M.z) * (f.p.z - M.z) +
                                           (l - f.y) * (l - f.y);
    Vector3 v = shins[i]->Body()->GetPointVelocity(f.p);
    // A foot moving forwards faster than the hips, as a swinging foot does, stands worse.
    f.score = d + s.pivotScoreVelocityFactor * (Vector3::Dot(v, hZ) - Vector3::Dot(V, hZ));
  }
  // A lower score is better, hence the minus signs; without a finite ground point the former pivot
  // stays.
  if (groundFound) pivotIsL = ChoosePivot(pivotIsL, -feet[0].score, -feet[1].score, s.switchScoreThreshold);

  float e = std::exp(-s.suspensionVelocityDecay * std::fmax(Vector3::Dot(hZ, V), 0.0f));
  int pi = pivotIsL ? 0 : 1;
  Foot& P = feet[pi];
  Foot& S = feet[1 - pi];
  float goalY[2], goalZ[2];
  goalY[1 - pi] = K;
  goalZ[1 - pi] = S.zM + g * s.liftZ;
  if (P.landNormal.Magnitude() >= s.landFactorThreshold) {
    float depth = SuspendedDepth(s, P.y, F, e, Vector3::Dot(P.hipVelocity, P.landNormal), timeSinceLastLand,
                                 deltaTime);
    // The default kick over 0.02 s asks for 2.56 further back, so after ClampGoalLength it mainly
    // sets the leg's direction.
    float forward = P.z - s.kick * deltaTime;
    if (s.downhillAdjust) {
      Vector3 u = (hZ - P.landNormal * Vector3::Dot(hZ, P.landNormal)).Normalized();
      // u is the hips' forward laid into the contact plane, so slope is positive downhill; 30
      // degrees down gives 0.5.
      float slope = -u.y;
      if (slope > 0) depth += s.kick * deltaTime * slope;
      if (slope >= 0) forward = P.z - s.kick * deltaTime * Vector3::Dot(hZ, u);
    }
    goalY[pi] = depth;
    goalZ[pi] = forward;
  } else {
    float a = Mathf::Clamp01(s.landAngleBlend) * hipsAngleGoal;
    goalY[pi] = F * std::cos(a);
    goalZ[pi] = P.zM - F * std::sin(a);
  }
  for (int i = 0; i < 2; ++i) {
    if (!pointerDown && s.sitOnRelease) {
      goalY[i] = lMin;
      goalZ[i] = feet[i].zM - std::sin(hipsAngleGoal) * K;
    } else {
      goalY[i] += justDownFactor * s.justDownYOffset;
    }
    // Keeps the goal pointing downwards before the length is clamped; that scaling may still bring
    // the depth itself below lMin.
    goalY[i] = std::fmax(goalY[i], lMin);
    ClampGoalLength(goalY[i], goalZ[i], lMin, lMax);
  }
  DriveLegs(goalY[0], goalZ[0], goalY[1], goalZ[1], hipsAngleGoal, s.effortDistance,
            s.emergencyHipsAngle * Mathf::Deg2Rad, s.kneeAsAncle, deltaTime);
}
