#pragma once
// A pivot-gait walker with a sprung standing leg: the standing foot is chosen by how close it is
// to the mass centre, the standing leg is lengthened like a suspension and pushed back, a fresh
// press stiffens the legs for a moment, the side lean is smoothed and blends rolling with turning,
// and he may squat instead of going limp when let go.
#include <limits>

#include "engine/Serialization.h"
#include "game/men/ManPivotWalker.h"

class ManDefaultCtrl25 : public ManPivotWalker {
  TW_FIELDS(ManDefaultCtrl25)

 public:
  class Settings {
   public:
    bool autoControl = false;
    bool sitOnRelease = false;
    bool kneeAsAncle = false;
    Velbo::PidSettings hipsPid{800, 80, 40};
    Velbo::PidSettings thighPid{2000, 0, 5};
    Velbo::PidSettings shinPid{2000, 0, 5};
    Velbo::PidSettings headPid{10, 1, 0.5f};
    Velbo::PidSettings forearmPid{100, 10, 5};
    float effortDistance = 0.1f;
    float inputSensitivityX = 300;
    float inputSensitivityY = 25;
    float baseTiltXAngle = 18;
    float tiltXAngleMin = 0;
    float tiltXAngleMax = 45;
    float tiltZSmoothing = std::numeric_limits<float>::max();
    float effectiveLegLengthRatio = 0.9f;
    float maxLegLengthRatio = 0.95f;
    float minLegLengthRatio = 0.4f;
    float landFactorDecay = 8;
    float relaxSpeed = 2;
    float tenseSpeed = 2;
    float liftRatio = 0.5f;
    float landFactorThreshold = 0.999f;
    Vector3 forearmOffset{0.5f, -0.1f, 0.2f};
    Vector3 forearmOffsetYDrag{0.4f, 0.7f, 0.1f};
    float kick = 128;
    bool downhillAdjust = false;
    float suspension = 1;
    float suspensionVelocityDecay = 0.5f;
    float suspensionVelocityFactor = -1024;
    float pivotScoreVelocityFactor = 1;
    float liftZ = 0.1f;
    float emergencyHipsAngle = 165;
    float timeRaiseFactor = 0.1f;
    float tiltZAxisBlend = 0.75f;
    float landAngleBlend = 0;
    float switchScoreThreshold = 0;
    bool footCenterEstimation = false;
    float justDownYOffset = 0;
    float justDownPidBoost = 0;
    float justDownFactorDecay = 4;

    template <class V>
    void Fields(V& v) {
      v("autoControl", autoControl);
      v("sitOnRelease", sitOnRelease);
      v("kneeAsAncle", kneeAsAncle);
      v("hipsPid", hipsPid);
      v("thighPid", thighPid);
      v("shinPid", shinPid);
      v("headPid", headPid);
      v("forearmPid", forearmPid);
      v("effortDistance", effortDistance);
      v("inputSensitivityX", inputSensitivityX);
      v("inputSensitivityY", inputSensitivityY);
      v("baseTiltXAngle", baseTiltXAngle);
      v("tiltXAngleMin", tiltXAngleMin);
      v("tiltXAngleMax", tiltXAngleMax);
      v("tiltZSmoothing", tiltZSmoothing);
      v("effectiveLegLengthRatio", effectiveLegLengthRatio);
      v("maxLegLengthRatio", maxLegLengthRatio);
      v("minLegLengthRatio", minLegLengthRatio);
      v("landFactorDecay", landFactorDecay);
      v("relaxSpeed", relaxSpeed);
      v("tenseSpeed", tenseSpeed);
      v("liftRatio", liftRatio);
      v("landFactorThreshold", landFactorThreshold);
      v("forearmOffset", forearmOffset);
      v("forearmOffsetYDrag", forearmOffsetYDrag);
      v("kick", kick);
      v("downhillAdjust", downhillAdjust);
      v("suspension", suspension);
      v("suspensionVelocityDecay", suspensionVelocityDecay);
      v("suspensionVelocityFactor", suspensionVelocityFactor);
      v("pivotScoreVelocityFactor", pivotScoreVelocityFactor);
      v("liftZ", liftZ);
      v("emergencyHipsAngle", emergencyHipsAngle);
      v("timeRaiseFactor", timeRaiseFactor);
      v("tiltZAxisBlend", tiltZAxisBlend);
      v("landAngleBlend", landAngleBlend);
      v("switchScoreThreshold", switchScoreThreshold);
      v("footCenterEstimation", footCenterEstimation);
      v("justDownYOffset", justDownYOffset);
      v("justDownPidBoost", justDownPidBoost);
      v("justDownFactorDecay", justDownFactorDecay);
    }
  };

  Settings settings;

  template <class V>
  void Fields(V& v) {
    v("settings", settings);
    PartFields(v);
  }

  void ManualStart(IManLevel* level, const Materials* materials, std::optional<Vector3> rgb) override;
  void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp, Quaternion roadPose,
                         Vector3 roadCenter, float goalHeightForDeathCheck) override;
  void ManualUpdate(float deltaTime) override;

  float JustDownFactor() const { return justDownFactor; }
  float TiltZSmoothed() const { return tiltZSmoothed; }

  // --- the pure parts ---
  // The point straight below (or above) m on the plane with unit normal n at distance c along it.
  static Vector3 GroundPointBelow(Vector3 m, Vector3 n, float c);
  // The extended depth of a firmly landed standing foot at depth y (stance depth f, forward-speed
  // weakening e, hip speed along the land normal vn, time since a landing).
  static float SuspendedDepth(const Settings& s, float y, float f, float e, float vn, float timeSinceLand,
                              float deltaTime);

 private:
  void UpdateLegs(float deltaTime, float hipsAngleGoal, bool pointerDown);

  bool prevPointerDown = false;
  float tiltZSmoothed = 0;
  float justDownFactor = 0;
};
