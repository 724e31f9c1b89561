/*
 * Steers a walking ragdoll by a leaning pivot gait. In each physics step the drag becomes a
 * forward and a sideways lean, the lamp shows that lean, the body is held at it, and the legs get
 * foot goals that fit it. Landing reports arrive apart from the step and leave two things for it:
 * the depth at which a foot last touched down, and whether a thigh is on the ground. Angles are in
 * degrees until the leg code, which takes radians.
 */
#include "game/men/ManDefaultCtrl11.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/physics/ArticulationBody.h"
#include "game/ManPart.h"

TW_REGISTER_COMPONENT(ManDefaultCtrl11)

namespace {
// A hip angle beyond this is logged as an emergency by the leg drive.
constexpr float kEmergencyHipsAngle = 2.6179938f;
}  // namespace

void ManDefaultCtrl11::ManualStart(IManLevel* level_, const Materials* materials, std::optional<Vector3> rgb) {
  StartWalker(level_, materials, rgb,
              {settings.hipsPid, settings.headPid, settings.thighPid, settings.shinPid, settings.forearmPid});
  // Without a renderer or a first material no copy is made, and UpdateLamp then returns at once.
  if (lampRenderer && lampRenderer->SharedMaterial(0)) {
    // This man's own copy, so that lighting his lamp recolours no other man's.
    lampMaterialInstanced = std::make_shared<Material>(*lampRenderer->SharedMaterial(0));
    lampRenderer->SetSharedMaterial(lampMaterialInstanced);
  }
}

// With the default settings, deltaUp 0.05 leans him to 7.5 + 5 = 12.5°, or to about 12.3° in
// tangent mode. A deltaRight of 0.1 gives -30° sideways, or about -27.6°.
void ManDefaultCtrl11::TiltFromDrag(const Settings& s, float deltaRight, float deltaUp, float& tiltX, float& tiltZ) {
  if (s.tangentTiltControl) {
    // The drag adds to the lean's tangent, so the lean nears but never reaches 90°.
    tiltX = std::atan(std::tan(s.baseTiltXAngle * Mathf::Deg2Rad) + s.inputSensitivityY * deltaUp * Mathf::Deg2Rad) *
            Mathf::Rad2Deg;
    tiltZ = std::atan(-s.inputSensitivityX * deltaRight * Mathf::Deg2Rad) * Mathf::Rad2Deg;
  } else {
    tiltX = s.baseTiltXAngle + s.inputSensitivityY * deltaUp;
    tiltZ = -s.inputSensitivityX * deltaRight;
  }
}

// The result is not clamped: a lean past the maximum gives more than 1, which UpdateLamp uses for
// its colour. The two bounds must differ, as their gap is the divisor.
float ManDefaultCtrl11::LampFill(const Settings& s, float tiltX) {
  return (tiltX - s.tiltXAngleMin) / (s.tiltXAngleMax - s.tiltXAngleMin);
}

void ManDefaultCtrl11::UpdateLamp(float tiltX, bool controlled) {
  if (!lampMaterialInstanced) return;
  float d = LampFill(settings, tiltX);
  lampMaterialInstanced->SetColor("_EmissionColor", d >= 1 ? lampMaxColor : lampColor);
  Node* lamp = lampRenderer->GetNode();
  float h = controlled ? Mathf::Clamp01(d) * settings.lampFullScale : 0;
  // Height and scale share one value, so a point one unit below the mesh's own centre stays put
  // while the lamp grows. At half fill and the default scale both are 0.1.
  lamp->localPosition.y = h;
  lamp->localScale.y = h;
}

void ManDefaultCtrl11::ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp,
                                         Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck) {
  const Settings& s = settings;
  // BeginStep stands first so that && cannot skip it while the pointer is up.
  bool controlled = BeginStep(deltaTime, 1e10f) && pointerDown;
  float tiltX = s.baseTiltXAngle, tiltZ = 0;
  if (controlled) TiltFromDrag(s, deltaRight, deltaUp, tiltX, tiltZ);
  Tense(controlled, s.tenseSpeed, s.relaxSpeed, deltaTime);
  tiltX = ApplyTiltMultiplier(tiltX, s.tiltXAngleMin, tiltMultiplier);
  // The lamp is set before the backward-drift correction and the clamp, so neither of them shows
  // on it.
  UpdateLamp(tiltX, controlled);

  // The side lean is a pure turn about the vertical.
  Quaternion sideLean = Quaternion::AngleAxis(tiltZ, Vector3::down());
  Vector3 m, unused;
  // This first call is needed for m, the direction along which the drift is measured. Its goal is
  // replaced once the lean is final.
  Quaternion goal = HipsGoalFor(roadPose, tiltX, sideLean, m);
  if (hips) {
    float v = Vector3::Dot(m, hips->Body()->Velocity());
    // Drifting backwards: lean further into the walk.
    if (v < 0) tiltX -= v * s.backMovePrevention * forceFactor;
  }
  // Clamping after the correction keeps a fast backward drift from pushing the lean past its
  // bounds.
  tiltX = Mathf::Clamp(tiltX, s.tiltXAngleMin, s.tiltXAngleMax);
  goal = HipsGoalFor(roadPose, tiltX, sideLean, unused);
  HoldOrientation(goal, m, deltaTime);

  if (hips && HasLegs()) UpdateLegs(deltaTime, tiltX * Mathf::Deg2Rad);
  CheckFall(roadCenter, goalHeightForDeathCheck);
  PullForearms(ForearmOffset(tiltX, s.baseTiltXAngle, s.tiltXAngleMax, s.forearmOffset, s.forearmOffsetYDrag), m,
               deltaTime);
  HoldFixPoint(deltaTime);
  // Cleared after the legs have read it, so a thigh contact counts for one step unless it is
  // reported again.
  nonFootLanded = false;
  EndStep(deltaTime, s.landFactorDecay, 1, m);
}

void ManDefaultCtrl11::UpdateLegs(float deltaTime, float hipsAngleGoal) {
  const Settings& s = settings;
  float l = thighLength + shinLength;
  float F = l * s.effectiveLegLengthRatio;
  float K = F * s.liftRatio;
  Vector3 hZ = HipsForwardH();
  float yL, zL, yR, zR;
  CalcFootYz(yL, zL, *thighL, *footL, Vector3::down(), hZ);
  CalcFootYz(yR, zR, *thighR, *footR, Vector3::down(), hZ);
  // How far the mass centre lies ahead of each hip anchor, on the same axis as the feet's zL and
  // zR.
  float zML = Vector3::Dot(hZ, massCenter - thighL->Body()->AnchorWorldPosition());
  float zMR = Vector3::Dot(hZ, massCenter - thighR->Body()->AnchorWorldPosition());
  float w = LeanShare(hipsAngleGoal, s.tiltXAngleMax);

  // A foot straight below the mass centre stands best.
  float sL = yL / std::sqrt(yL * yL + (zL - zML) * (zL - zML));
  // Each score is the cosine of the angle between straight down and the line from the foot to the
  // mass centre's plumb line at hip height. A depth of 0.9 with an offset of 0.3 scores about
  // 0.95; no offset scores 1.
  float sR = yR / std::sqrt(yR * yR + (zR - zMR) * (zR - zMR));
  pivotIsL = ChoosePivot(pivotIsL, sL, sR, s.pivotSwitchThreshold * std::fabs(w));

  // The standing foot may go little deeper than the last landing: 0.8 + 0.1 allows about 0.9 at a
  // share of 1. A smaller share loosens the limit up to the leg's maximum, and 0.001 keeps the
  // divisor above zero.
  float yLim = std::fmin(lastLandedY + (s.maxDyInStride + s.maxDyInStrideTimeFactor * timeSinceLastLand) /
                                           (std::fabs(w) + 0.001f),
                         l * s.maxLegLengthRatio);
  float t = std::tan(hipsAngleGoal);
  bool firm = (pivotIsL ? landNormalL : landNormalR).Magnitude() >= s.landFactorThreshold;
  float pivotY = firm ? std::fmin(F, yLim) : F;
  // A firm foot is pushed back from where it is now, by 0.02 for w = 1, kick 1 and a 0.02 s step.
  // One not firmly landed is put on the line of the lean: at 7.5° and F = 0.9 that is about -0.12.
  float pivotZ = firm ? (pivotIsL ? zL : zR) - w * s.kick * deltaTime : -F * t;
  float swingY = K, swingZ = s.liftZOffset - K * t;
  lastCase = (pivotIsL ? 10 : 20) + (firm ? 0 : 1);
  float newLy = pivotIsL ? pivotY : swingY, newLz = pivotIsL ? pivotZ : swingZ;
  float newRy = pivotIsL ? swingY : pivotY, newRz = pivotIsL ? swingZ : pivotZ;

  ScaleLegGains(std::fabs(w), s.thighPid, s.shinPid);
  if (nonFootLanded) {
    // A thigh on the ground: both feet under the mass centre, to stand up.
    newLy = newRy = F;
    newLz = zML;
    newRz = zMR;
  }

  // Four zeros mean that no goal has been set yet, so the first one is taken whole instead of
  // being approached from the hip. Later steps close part of the gap, 64% at the default speed and
  // 0.02 s.
  bool first = goalLy == 0 && goalLz == 0 && goalRy == 0 && goalRz == 0;
  float k = first ? 1 : Mathf::Clamp01(s.footGoalUpdateSpeed * deltaTime);
  goalLy += (newLy - goalLy) * k;
  goalLz += (newLz - goalLz) * k;
  goalRy += (newRy - goalRy) * k;
  goalRz += (newRz - goalRz) * k;
  // Limited after smoothing, because a mix of the old goal and an unlimited new one can still be
  // out of reach.
  ClampGoalLength(goalLy, goalLz, l * s.minLegLengthRatio, l * s.maxLegLengthRatio);
  ClampGoalLength(goalRy, goalRz, l * s.minLegLengthRatio, l * s.maxLegLengthRatio);
  DriveLegs(goalLy, goalLz, goalRy, goalRz, hipsAngleGoal, s.effortDistance, kEmergencyHipsAngle, false, deltaTime);
}

// Touchdown depth is taken on entering contacts, so a foot that stays down does not keep moving
// the limit used in UpdateLegs. A thigh counts on any report, entering or not.
void ManDefaultCtrl11::OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool isFootCollider) {
  if (entering && hips && footL && footR) {
    float y, z;
    if (lowerLegL && thighL && body == lowerLegL->Body()) {
      CalcFootYz(y, z, *thighL, *footL, Vector3::down(), HipsForwardH());
      lastLandedY = y;
    } else if (lowerLegR && thighR && body == lowerLegR->Body()) {
      CalcFootYz(y, z, *thighR, *footR, Vector3::down(), HipsForwardH());
      lastLandedY = y;
    }
  }
  if ((thighL && body == thighL->Body()) || (thighR && body == thighR->Body())) nonFootLanded = true;
  ManPivotWalker::OnLand(body, collision, entering, isFootCollider);
}
