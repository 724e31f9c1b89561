#pragma once
// The standard walking controller: each foot is led round a capsule-shaped loop in its leg plane,
// a phase scheduler keeps the two feet apart, knees and hips are driven towards the loop's goal
// points, the hips are held at a leaning goal orientation and pushed by an assisting thrust, and
// everything is scaled by a force factor that tenses while the pointer is held.
#include <optional>

#include "engine/Serialization.h"
#include "framework/PidController1.h"
#include "framework/PidController3.h"
#include "framework/PidControllerRotation.h"
#include "game/ManPart.h"
#include "game/men/ManTenParts.h"

class ManDefault : public ManTenParts {
  TW_FIELDS(ManDefault)

 public:
  class Settings {
   public:
    Velbo::PidSettings hipsPid, thighPid, shinPid, headPid, assistThrustPid, forearmPid;
    float effortDistance = 0.1f;
    float tiltX = 1;
    float baseTiltXAngle = 15;
    float tiltZ = 1;
    float strideRadiusRatioMin = 0.1f;
    float strideRadiusRatioMax = 0.4f;
    float effectiveLegLengthRatio = 0.95f;
    float tiltCycleSpeedFactor = 1;
    float baseCycleSpeed = 1;
    float cycleDelay = 0.125f;
    float landFactorDecay = 1;
    float relaxSpeed = 1;
    float tenseSpeed = 4;
    float driveFactor = 1;
    float cycleSpeedUpdate = 1;
    float assistThrustTargetSpeed = 4;
    float assistThrustAdaptation = 2;
    Vector3 forearmOffset{0.4f, 0.4f, 0.4f};

    template <class V>
    void Fields(V& v) {
      v("hipsPid", hipsPid);
      v("thighPid", thighPid);
      v("shinPid", shinPid);
      v("headPid", headPid);
      v("assistThrustPid", assistThrustPid);
      v("forearmPid", forearmPid);
      v("effortDistance", effortDistance);
      v("tiltX", tiltX);
      v("baseTiltXAngle", baseTiltXAngle);
      v("tiltZ", tiltZ);
      v("strideRadiusRatioMin", strideRadiusRatioMin);
      v("strideRadiusRatioMax", strideRadiusRatioMax);
      v("effectiveLegLengthRatio", effectiveLegLengthRatio);
      v("tiltCycleSpeedFactor", tiltCycleSpeedFactor);
      v("baseCycleSpeed", baseCycleSpeed);
      v("cycleDelay", cycleDelay);
      v("landFactorDecay", landFactorDecay);
      v("relaxSpeed", relaxSpeed);
      v("tenseSpeed", tenseSpeed);
      v("driveFactor", driveFactor);
      v("cycleSpeedUpdate", cycleSpeedUpdate);
      v("assistThrustTargetSpeed", assistThrustTargetSpeed);
      v("assistThrustAdaptation", assistThrustAdaptation);
      v("forearmOffset", forearmOffset);
    }
  };

  Settings settings;

  template <class V>
  void Fields(V& v) {
    v("settings", settings);
    PartFields(v);
  }

  Vector3 LastMoveForward() const override { return lastMoveForward; }
  void ManualStart(IManLevel* level, const Materials* materials, std::optional<Vector3> rgb) override;
  void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp, Quaternion roadPose,
                         Vector3 roadCenter, float goalHeightForDeathCheck) override;
  void ManualUpdate(float /*deltaTime*/) override {}
  void OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool isFootCollider) override;
  void OnHitGround(ManPart* part, Vector3 dv, Vector3 contactPoint, Vector3 contactNormal) override;

  // --- read-only views for benches and tools ---
  float ForceFactor() const override { return forceFactor; }
  float ThighLength() const { return thighLength; }
  float ShinLength() const { return shinLength; }
  // The assisting thrust applied in the last control step (zero when it was withheld).
  Vector3 LastThrust() const override { return lastThrust; }
  // The hips' goal orientation of the last control step.
  Quaternion HipsGoal() const { return hipsGoal; }
  // The gait's phase memory: the feet's smoothed phase speeds (cycles per second) and the goal
  // phases of the last step. Fixtures set it to start a man in the middle of a walk.
  struct GaitState {
    float cycleSpeedL = 0, cycleSpeedR = 0;
    float goalCycleL = 0, goalCycleR = 0;
  };
  GaitState Gait() const { return {cycleSpeedL, cycleSpeedR, prevCycleL, prevCycleR}; }
  void SetGait(const GaitState& g);

  // --- the gait's pure parts ---
  // Goal point of the loop at a phase in [-0.5, 0.5]: 0 is the middle of the bottom run, 0.25 the
  // rearmost point, ±0.5 the middle of the top run, -0.25 the frontmost point.
  static void CalcPointOnCapsule(float& y, float& z, float cycle, float radius, float height, float yCenter);
  // Phase of a foot measured from its position relative to the loop's centre line.
  static float CalcCycle(Vector3 anchor, Vector3 foot, Vector3 hipsY, Vector3 hipsZ, float radius, float zLength,
                         float centerY);
  // Phase-speed multipliers of the two feet from their ground contacts and phase gap D = cR - cL.
  // footInStance: a measured phase lies within the middle half of the bottom run.
  static void SchedulePhases(bool landedL, bool landedR, float d, float cycleDelay, bool footInStance, float& mL,
                             float& mR);
  // One wrap into [-0.5, 0.5].
  static float WrapCycle(float c);
  // The goal phase: ahead of the measured phase by the speed the foot still lacks.
  static float NextGoalCycle(float measured, float multiplier, float baseCycleSpeed, float cycleSpeed,
                             float deltaTime);
  // True when a hips node at height y has fallen off the course for good.
  static bool HasFallen(float y, float roadCenterY, float goalHeight);
  // Hip angle of a thigh from the leg plane's down axis towards its forward axis.
  static float CalcCurrentHipAngle(const Node& thigh, Vector3 hipsY, Vector3 hipsZ);
  static float CalcCurrentKneeAngle(const Node& shin, const Node& thigh);
  // The cycle speed of the gait at a lean (degrees).
  float CalcCycleSpeed(float leanDegrees) const;

 protected:
  // The controllers built on this one reuse its joint drive, part list and state below.
  // Start of a control step: mass centre and the parts' own steps; returns whether he was alive.
  bool BeginStep(float deltaTime);
  void UpdateForceFactor(bool controlled, float tenseSpeed, float relaxSpeed, float deltaTime);
  // Pushes the hips along the move direction towards a goal speed that builds up while controlled.
  void ApplyAssistThrust(Vector3 moveDirection, bool controlled, float adaptation, float targetSpeed,
                         float deltaTime);
  // Pulls a forearm towards goal, with the opposite force on the hips.
  void PullForearm(ManPart* forearm, Velbo::PidController3& pid, Vector3 goal, float deltaTime);
  // Holds the hips at the road's heading leaned forward by tiltXAngle and sideways by tiltZAngle
  // (degrees) about an axis sideAxisDown of the way from the horizontal forward to straight down;
  // returns the move direction.
  Vector3 DriveHips(Quaternion roadPose, float tiltXAngle, float tiltZAngle, float sideAxisDown, float deltaTime);
  // The hips' right axis crossed with the world up: his forward in the horizontal plane.
  static Vector3 HorizontalForward(const Node& hipsNode);
  void UpdateLegs(float deltaTime, Vector3 hipsY, Vector3 hipsZ, float baseCycleSpeed, float tiltAngleX);
  void UpdateOneLeg(ManPart& thigh, ManPart& lowerLeg, float y, float z, Velbo::PidController1& shinPid,
                    Velbo::PidController1& thighPid, Vector3 hipsY, Vector3 hipsZ, float deltaTime);
  static float UpdateJoint(Vector3 axis, Vector3 direction, ArticulationBody* body, float currentAngle,
                           float targetAngle, float effortRadius, Velbo::PidController1& pid, float deltaTime,
                           float forceFactor);
  void Drive(ArticulationBody* body, Vector3 footPosition, Vector3 groundNormal, float landFactor);
  void ResetPids();

  std::optional<Velbo::PidController1> thighLPid, thighRPid, shinLPid, shinRPid;
  std::optional<Velbo::PidControllerRotation> hipsPid, headPid;
  std::optional<Velbo::PidController3> forearmLPid, forearmRPid, assistThrustPid;
  float forceFactor = 0;
  float thighLength = 0;
  float shinLength = 0;
  Vector3 groundNormalL{0, 1, 0};
  Vector3 groundNormalR{0, 1, 0};
  float landFactorL = 0;
  float landFactorR = 0;
  float cycleSpeedL = 0;
  float cycleSpeedR = 0;
  float prevCycleL = 0;
  float prevCycleR = 0;
  Vector3 assistTargetVelocity;
  Vector3 lastMoveForward;
  bool prevPointerDown = false;
  Vector3 lastThrust;
  Quaternion hipsGoal;
};
