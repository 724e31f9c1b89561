#pragma once
// The common ground of the pivot-gait controllers: one leg stands and is pushed back under the
// body while the other swings, both driven by the base class's leg drive with gains that follow
// the lean; the hips and head are held at a leaning goal, the forearms pulled to an offset that
// slides with the lean, and the rival's wrapper can hold the lean down with a tilt multiplier.
#include <optional>

#include "engine/Vector2.h"
#include "framework/PidController1.h"
#include "framework/PidController3.h"
#include "framework/PidControllerRotation.h"
#include "game/men/ManTenParts.h"

class ManPivotWalker : public ManTenParts {
 public:
  bool OnceLanded() const override { return onceLanded; }
  Vector3 LastMoveForward() const override { return lastMoveForward; }
  float ForceFactor() const override { return forceFactor; }
  // Holds the hips at their present centre of mass from now on, tense or limp.
  void Fix(const Velbo::PidSettings& pid) override;
  void SetTiltMultiplier(float value) override { tiltMultiplier = value; }
  void OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool isFootCollider) override;
  void OnHitGround(ManPart* part, Vector3 dv, Vector3 contactPoint, Vector3 contactNormal) override;

  // --- read-only views for benches, tools and tests ---
  bool PivotIsL() const { return pivotIsL; }
  float TimeSinceLastLand() const { return timeSinceLastLand; }
  float TiltMultiplier() const { return tiltMultiplier; }
  Quaternion HipsGoal() const { return hipsGoal; }
  // The leg drives' working gains (both legs share them).
  const Velbo::PidSettings& ThighGains() const { return thighPidSettings; }
  const Velbo::PidSettings& ShinGains() const { return shinPidSettings; }
  // The foot goals (depth, forward) last handed to the leg drives, and the feet's land factors.
  Vector2 FootGoalL() const { return footGoalL; }
  Vector2 FootGoalR() const { return footGoalR; }
  float LandFactorL() const { return landNormalL.Magnitude(); }
  float LandFactorR() const { return landNormalR.Magnitude(); }

  // --- the gait's pure parts ---
  // The lean pulled towards its lower bound by the tilt multiplier (clamped to [0, 1]).
  static float ApplyTiltMultiplier(float tiltX, float tiltXAngleMin, float multiplier);
  // sin(hipsAngleGoal) / sin(largest lean): signed, 1 at the largest lean.
  static float LeanShare(float hipsAngleGoal, float tiltXAngleMaxDegrees);
  // The forearms' goal offset: forearmOffset at the base lean, offsetAtMax at the largest, beyond
  // both ends unclamped.
  static Vector3 ForearmOffset(float tiltX, float baseTiltXAngle, float tiltXAngleMax, Vector3 forearmOffset,
                               Vector3 offsetAtMax);
  // The standing leg after comparing how well each foot stands (larger is better): the other leg
  // takes over only when it is better by more than the threshold.
  static bool ChoosePivot(bool pivotIsL, float standL, float standR, float threshold);
  // Scales a foot goal (depth, forward) along its direction to a length in [lMin, lMax].
  static void ClampGoalLength(float& y, float& z, float lMin, float lMax);

 protected:
  struct Gains {
    const Velbo::PidSettings& hips;
    const Velbo::PidSettings& head;
    const Velbo::PidSettings& thigh;
    const Velbo::PidSettings& shin;
    const Velbo::PidSettings& forearm;
  };
  // Colours the man, makes the controllers and starts the parts; measures the legs.
  void StartWalker(IManLevel* level, const Materials* materials, std::optional<Vector3> rgb, const Gains& gains);
  // The mass centre, the parts' steps and the energy guard; returns whether he was alive.
  bool BeginStep(float deltaTime, float energyGuard);
  // Tenses or relaxes the force factor; a new control period resets the controllers.
  void Tense(bool controlled, float tenseSpeed, float relaxSpeed, float deltaTime);
  // The hips' goal: facing the road's horizontal forward, leaning tiltX degrees forward, and
  // turned by sideLean. Also gives the move direction m along the road.
  Quaternion HipsGoalFor(Quaternion roadPose, float tiltX, Quaternion sideLean, Vector3& m) const;
  // Horizontal forward and right axes of the road.
  static Vector3 Horizontal(Vector3 v) { return Vector3(v.x, 0, v.z).Normalized(); }
  void HoldOrientation(Quaternion goal, Vector3 m, float deltaTime);
  void PullForearms(Vector3 offset, Vector3 m, float deltaTime);
  void HoldFixPoint(float deltaTime);
  // Death by Fall once the hips have dropped off the course (the default walker's rule).
  void CheckFall(Vector3 roadCenter, float goalHeight);
  // The legs' gains: the configured kp and ki times g; kd as configured.
  void ScaleLegGains(float g, const Velbo::PidSettings& thigh, const Velbo::PidSettings& shin);
  bool HasLegs() const { return thighL && thighR && lowerLegL && lowerLegR && footL && footR; }
  // The hips' horizontal forward.
  Vector3 HipsForwardH() const;
  void DriveLegs(float yL, float zL, float yR, float zR, float hipsAngleGoal, float effortDistance,
                 float emergencyHipsAngle, bool kneeAsAncle, float deltaTime);
  // Land normals shrink, the landing clock runs (at timeRate times real time), m is remembered.
  void EndStep(float deltaTime, float landFactorDecay, float timeRate, Vector3 m);

  Velbo::PidSettings thighPidSettings, shinPidSettings;
  std::optional<Velbo::PidController1> thighLPid, thighRPid, shinLPid, shinRPid;
  std::optional<Velbo::PidControllerRotation> hipsPid, headPid;
  std::optional<Velbo::PidController3> forearmLPid, forearmRPid;
  std::optional<Velbo::PidController3> fixPid;
  Velbo::PidSettings fixPidSettings;
  Vector3 fixPoint;
  bool prevUnderControl = false;
  float forceFactor = 0;
  float thighLength = 0;
  float shinLength = 0;
  Vector3 landNormalL, landNormalR;
  Vector3 lastMoveForward;
  bool pivotIsL = false;
  float timeSinceLastLand = 0;
  float tiltMultiplier = 1;
  bool onceLanded = false;
  Quaternion hipsGoal;
  Vector2 footGoalL, footGoalR;
};
