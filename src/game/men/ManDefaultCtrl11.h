#pragma once
// A pivot-gait walker whose lean a lamp on his body shows: the standing foot is pushed back from
// where it landed (and may reach only a little deeper than there), the swinging foot is held up
// along the leaning body, the foot goals are smoothed, and a man drifting backwards leans more.
#include <memory>

#include "engine/Color.h"
#include "engine/Serialization.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/men/ManPivotWalker.h"

class ManDefaultCtrl11 : public ManPivotWalker {
  TW_FIELDS(ManDefaultCtrl11)

 public:
  class Settings {
   public:
    bool autoControl = false;
    Velbo::PidSettings hipsPid, thighPid, shinPid, headPid, forearmPid;
    float effortDistance = 0.1f;
    float inputSensitivityX = 300;
    float inputSensitivityY = 100;
    float baseTiltXAngle = 7.5f;
    float tiltXAngleMin = 0;
    float tiltXAngleMax = 15;
    bool tangentTiltControl = false;
    float effectiveLegLengthRatio = 0.9f;
    float maxLegLengthRatio = 0.95f;
    float minLegLengthRatio = 0.5f;
    float landFactorDecay = 8;
    float relaxSpeed = 2;
    float tenseSpeed = 2;
    float liftRatio = 0.5f;
    float landFactorThreshold = 0.999f;
    Vector3 forearmOffset{0.5f, 0.4f, -0.1f};
    Vector3 forearmOffsetYDrag{0.5f, 0.4f, -0.1f};
    float footGoalUpdateSpeed = 32;
    float pivotSwitchThreshold = 0.3f;
    float kick = 1;
    float liftZOffset = 0.1f;
    float maxDyInStride = 0.1f;
    float maxDyInStrideTimeFactor = 0;
    float backMovePrevention = 0;
    float lampFullScale = 0.2f;

    template <class V>
    void Fields(V& v) {
      v("autoControl", autoControl);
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
      v("tangentTiltControl", tangentTiltControl);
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
      v("footGoalUpdateSpeed", footGoalUpdateSpeed);
      v("pivotSwitchThreshold", pivotSwitchThreshold);
      v("kick", kick);
      v("liftZOffset", liftZOffset);
      v("maxDyInStride", maxDyInStride);
      v("maxDyInStrideTimeFactor", maxDyInStrideTimeFactor);
      v("backMovePrevention", backMovePrevention);
      v("lampFullScale", lampFullScale);
    }
  };

  Settings settings;
  MeshRenderer* lampRenderer = nullptr;
  Color lampColor{0, 0, 0, 1};
  Color lampMaxColor{0, 0, 0, 1};

  template <class V>
  void Fields(V& v) {
    v("settings", settings);
    PartFields(v);
    v("lampRenderer", lampRenderer);
    v("lampColor", lampColor);
    v("lampMaxColor", lampMaxColor);
  }

  void ManualStart(IManLevel* level, const Materials* materials, std::optional<Vector3> rgb) override;
  void ManualFixedUpdate(float deltaTime, bool pointerDown, float deltaRight, float deltaUp, Quaternion roadPose,
                         Vector3 roadCenter, float goalHeightForDeathCheck) override;
  void ManualUpdate(float /*deltaTime*/) override {}
  void OnLand(ArticulationBody* body, const Collision& collision, bool entering, bool isFootCollider) override;
  // This walker's parts are cut by blades they touch, not by the blades' trigger volumes.
  void OnHitBladeTrigger(ManPart* /*part*/, Blade* /*blade*/) override {}

  // The gait case of the last step: 10/11 left pivot, 20/21 right pivot (odd: not firmly landed).
  int LastCase() const { return lastCase; }
  const Material* LampMaterial() const { return lampMaterialInstanced.get(); }

  // --- the pure parts ---
  // The lean (tiltX forward, tiltZ sideways, degrees) a drag asks for, before the bounds.
  static void TiltFromDrag(const Settings& s, float deltaRight, float deltaUp, float& tiltX, float& tiltZ);
  // The lamp's fill: 0 at the lowest lean, 1 at the largest.
  static float LampFill(const Settings& s, float tiltX);

 private:
  void UpdateLamp(float tiltX, bool controlled);
  void UpdateLegs(float deltaTime, float hipsAngleGoal);

  std::shared_ptr<Material> lampMaterialInstanced;
  bool nonFootLanded = false;
  float goalLy = 0, goalLz = 0, goalRy = 0, goalRz = 0;
  float lastLandedY = 0;
  int lastCase = -1;
};
