/*
 * Holds plain values with defaults that the camera routines read afresh on each update, and lists
 * them by name for a serialization visitor. A number at the end of a name does not limit the field
 * to that version: moveForwardBlend5, for one, also serves 7, 10, 20 and 28.
 */
#pragma once
// Tuning of the camera routines that the driver holds: view box sizes, pitches, smoothing rates and
// the per-version extras (angles in degrees, distances in world units, rates per second).
#include "engine/Serialization.h"

struct CameraSettings {
  bool sideView = false;
  // Applies on top of viewRadius in side view only, and versions 0 and 28 leave it out.
  float viewRadiusSideMultiplier = 2;
  float viewRadius = 1;
  float deathViewRadiusFactor = 2;
  float cameraAngleX = 0;
  float deathCameraAngleX = 20;
  // The smoothing rates are multiplied by the step and clamped to 1, so at 0.02 s a rate of 50 or
  // more jumps straight to the target.
  float positionSmoothing = 8;
  float viewSmoothing5 = 1;
  float moveForwardBlend5 = 0.25f;
  float angleXOffsetOnCollide5 = 10;
  float angleXOffsetOnNearCollision5 = 5;
  float angleXOffsetHeightFactor5 = 1;
  float angleXOffsetCenterHeight5 = 1;
  float angleXOffsetHeightFactor10 = 1;
  float forwardDistanceOnGoal10 = 1;
  float angleXMax10 = 45;
  // Zero or less leaves the rig's proximity avoidance unset, and proximityAvoidance20 then has no
  // effect.
  float proximityColliderRadius20 = 0;
  float proximityAvoidance20 = 0;
  float angleXOffsetOnCollide20 = 10;
  float angleXOffsetOnNearCollision20 = 5;
  float velocityRadiusFactorBase28 = 0.7f;
  float velocityRadiusFactor28 = 1;
  float radiusSmoothing28 = 1;

  // The visitor sees only what is listed here, so a new field needs its own line, and changing a
  // string changes the key it is passed under.
  template <class V>
  void Fields(V& v) {
    v("sideView", sideView);
    v("viewRadiusSideMultiplier", viewRadiusSideMultiplier);
    v("viewRadius", viewRadius);
    v("deathViewRadiusFactor", deathViewRadiusFactor);
    v("cameraAngleX", cameraAngleX);
    v("deathCameraAngleX", deathCameraAngleX);
    v("positionSmoothing", positionSmoothing);
    v("viewSmoothing5", viewSmoothing5);
    v("moveForwardBlend5", moveForwardBlend5);
    v("angleXOffsetOnCollide5", angleXOffsetOnCollide5);
    v("angleXOffsetOnNearCollision5", angleXOffsetOnNearCollision5);
    v("angleXOffsetHeightFactor5", angleXOffsetHeightFactor5);
    v("angleXOffsetCenterHeight5", angleXOffsetCenterHeight5);
    v("angleXOffsetHeightFactor10", angleXOffsetHeightFactor10);
    v("forwardDistanceOnGoal10", forwardDistanceOnGoal10);
    v("angleXMax10", angleXMax10);
    v("proximityColliderRadius20", proximityColliderRadius20);
    v("proximityAvoidance20", proximityAvoidance20);
    v("angleXOffsetOnCollide20", angleXOffsetOnCollide20);
    v("angleXOffsetOnNearCollision20", angleXOffsetOnNearCollision20);
    v("velocityRadiusFactorBase28", velocityRadiusFactorBase28);
    v("velocityRadiusFactor28", velocityRadiusFactor28);
    v("radiusSmoothing28", radiusSmoothing28);
  }
};
