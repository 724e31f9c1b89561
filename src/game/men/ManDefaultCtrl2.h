#pragma once
// A walking controller with a ground-score gait: each step the leg whose foot best carries the
// body is the pivot and pushes backwards under it, while the other foot swings forwards at a hover
// height. Body, force factor, joint drive and ground-hit rules are those of ManDefault; a
// rightward drag turns the man instead of leaning him sideways. Base of the family's variants.
#include <optional>

#include "game/men/ManDefault.h"

class ManDefaultCtrl2 : public ManDefault {
  TW_FIELDS(ManDefaultCtrl2)

 public:
  // One settings type serves the whole family; the jump fields are read by ManDefaultCtrl5 only.
  class Settings {
   public:
    bool autoControl = false;
    Velbo::PidSettings hipsPid, thighPid, shinPid, headPid, upperArmPid, forearmPid, assistThrustPid;
    float effortDistance = 0.2f;
    float tiltX = 90;
    float baseTiltXAngle = 15;
    float tiltZ = 360;
    float effectiveLegLengthRatio = 0.9f;
    float legLengthRatioRelease = 0.6f;
    float maxLegLengthRatio = 0.95f;
    float minLegLengthRatio = 0.5f;
    float landFactorDecay = 8;
    float relaxSpeed = 1;
    float tenseSpeed = 2;
    float baseSpeed = 1;
    float speedTiltFactor = 1;
    float assistThrustTargetSpeed = 4;
    float assistThrustAdaptation = 2;
    float hoverFootHeightRatio = 0.5f;
    float groundScoreVelocityFactor = 0.1f;
    float groundScoreNormalFactor = 0.5f;
    float groundScoreUpdateSpeed = 32;
    float landZOffset = -0.1f;
    float airZOffsetRatio = 0.5f;
    Vector3 forearmOffset{0.4f, 0.4f, 0.4f};
    float jumpPidDecay = 4;
    float jumpPidMultiplier = 2;
    float jumpSpeedFactor = 0.25f;
    float jumpHeadTiltX = 30;
    float jumpBaseTiltXAngle = 15;

    template <class V>
    void Fields(V& v) {
      v("autoControl", autoControl);
      v("hipsPid", hipsPid);
      v("thighPid", thighPid);
      v("shinPid", shinPid);
      v("headPid", headPid);
      v("upperArmPid", upperArmPid);
      v("forearmPid", forearmPid);
      v("assistThrustPid", assistThrustPid);
      v("effortDistance", effortDistance);
      v("tiltX", tiltX);
      v("baseTiltXAngle", baseTiltXAngle);
      v("tiltZ", tiltZ);
      v("effectiveLegLengthRatio", effectiveLegLengthRatio);
      v("legLengthRatioRelease", legLengthRatioRelease);
      v("maxLegLengthRatio", maxLegLengthRatio);
      v("minLegLengthRatio", minLegLengthRatio);
      v("landFactorDecay", landFactorDecay);
      v("relaxSpeed", relaxSpeed);
      v("tenseSpeed", tenseSpeed);
      v("baseSpeed", baseSpeed);
      v("speedTiltFactor", speedTiltFactor);
      v("assistThrustTargetSpeed", assistThrustTargetSpeed);
      v("assistThrustAdaptation", assistThrustAdaptation);
      v("hoverFootHeightRatio", hoverFootHeightRatio);
      v("groundScoreVelocityFactor", groundScoreVelocityFactor);
      v("groundScoreNormalFactor", groundScoreNormalFactor);
      v("groundScoreUpdateSpeed", groundScoreUpdateSpeed);
      v("landZOffset", landZOffset);
      v("airZOffsetRatio", airZOffsetRatio);
      v("forearmOffset", forearmOffset);
      v("jumpPidDecay", jumpPidDecay);
      v("jumpPidMultiplier", jumpPidMultiplier);
      v("jumpSpeedFactor", jumpSpeedFactor);
      v("jumpHeadTiltX", jumpHeadTiltX);
      v("jumpBaseTiltXAngle", jumpBaseTiltXAngle);
    }
  };

  // This family's settings (the inherited ManDefault settings are not used).
  Settings settings;

  template <class V>
  void Fields(V& v) {
    v("settings", settings);
    PartFields(v);
  }

  void ManualStart(IManLevel* level, const Materials* materials, std::optional<Vector3> rgb) override;
  void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp, Quaternion roadPose,
                         Vector3 roadCenter, float goalHeightForDeathCheck) override;
  void OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool isFootCollider) override;

  // --- the gait's pure parts ---
  // Goals (depth, forward) of both feet from the pivot and its land factor; returns the gait case
  // (10, 11: left pivot firmly landed or not; 20, 21 likewise for the right).
  struct FootGoals {
    float yL = 0, zL = 0, yR = 0, zR = 0;
  };
  struct LegPlane {
    float y = 0, z = 0, zM = 0, land = 0;
  };
  static int CalcGoals(bool pivotIsL, const LegPlane& left, const LegPlane& right, float stanceDepth,
                       float swingDepth, float step, const Settings& s, FootGoals& goals);
  // Scales (y, z) along its direction so that its length lies in [l·minRatio, l·maxRatio].
  static void ClampGoal(float& y, float& z, float l, float minRatio, float maxRatio);
  // The smoothed ground score after one step.
  static float UpdateGroundScore(float score, const LegPlane& leg, float awaySpeed, const Settings& s,
                                 float deltaTime);
  // The pivot after one step: true for the left leg. Equal scores choose the right leg.
  bool ChoosePivot(float deltaTime);

  // --- read-only views for benches, tools and tests ---
  int LastCase() const { return lastCase; }
  // The feet's goals of the last step, after the reach limits.
  FootGoals LastGoals() const { return lastGoals; }
  bool LastGroundedIsL() const { return lastGroundedIsL; }
  float GroundScoreL() const { return groundScoreL; }
  float GroundScoreR() const { return groundScoreR; }
  Vector3 LandNormalL() const { return landNormalL; }
  Vector3 LandNormalR() const { return landNormalR; }
  // Fixtures set the scores to put a man on a chosen pivot.
  void SetGroundScores(float left, float right) {
    groundScoreL = left;
    groundScoreR = right;
  }

 protected:
  // What one step of control does; the variants change it by the pointer.
  struct StepMode {
    bool controlled = false;
    float baseTiltXAngle = 0;
    float headTiltX = 0;
    bool assist = true;
    bool forearms = true;
    float stanceRatio = 0.9f;
    float speedFactor = 1;
  };
  virtual StepMode MakeStepMode(bool wasAlive, bool pointerDown) const;
  // Called just before the gait, after the pointer's control state is known.
  virtual void BeforeGait(float /*deltaTime*/, bool /*pointerDown*/) {}
  // The variants put both feet under the body when a thigh touches the ground.
  virtual bool StandUpReflex() const { return false; }
  virtual bool HasAssistThrust() const { return true; }
  void ResetFamilyPids();
  // The parts' per-frame update (the variants that show cut faces need it).
  void UpdateParts(float deltaTime);
  void UpdateGait(float deltaTime, Vector3 hipsY, Vector3 hipsZ, float speed, float stanceRatio);
  void DriveLeg(ManPart& thigh, ManPart& lowerLeg, float y, float z, Velbo::PidController1& shinPid,
                Velbo::PidController1& thighPid, Vector3 hipsY, Vector3 hipsZ, float deltaTime);

  std::optional<Velbo::PidControllerRotation> upperArmLPid, upperArmRPid;
  bool prevUnderControl = false;
  Vector3 landNormalL, landNormalR;
  float groundScoreL = 0;
  float groundScoreR = 0;
  bool lastGroundedIsL = false;
  float timeSinceGroundedChanged = 0;
  int lastCase = -1;
  FootGoals lastGoals;
  bool thighLLanded = false;
  bool thighRLanded = false;
};
