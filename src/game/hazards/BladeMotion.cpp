/*
 * Works out each pose from the captured rest pose and the total elapsed time, so no error builds
 * up from step to step. ManualStart has to run first, because every step overwrites the local pose
 * it captures.
 */
#include "game/hazards/BladeMotion.h"

#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "math/MathUtility.h"

TW_REGISTER_COMPONENT(BladeMotion)

void BladeMotion::ManualStart() {
  restPosition = GetNode()->localPosition;
  restRotation = GetNode()->localRotation;
  time = 0;
}

void BladeMotion::LocalPoseAt(float secondsAhead, Vector3& localPosition, Quaternion& localRotation) const {
  float t = time + secondsAhead;
  float wave = std::sin(2 * MathUtility::Pi * (speed * t + phase));
  localPosition = restPosition;
  localRotation = restRotation;
  switch (mode) {
    case Mode::Sweep: localRotation = restRotation * Quaternion::AngleAxis(amplitude * wave, axis); break;
    // The remainder keeps the angle small however long the blade turns: 90 degrees per second for
    // 5 seconds is 450, applied as 90.
    case Mode::Spin: localRotation = restRotation * Quaternion::AngleAxis(std::fmod(speed * t, 360.0f), axis); break;
    case Mode::Rise: localPosition = restPosition + restRotation * axis * (amplitude * wave); break;
  }
}

void BladeMotion::ManualFixedUpdate(float deltaTime) {
  time += deltaTime;
  Node* node = GetNode();
  LocalPoseAt(0, node->localPosition, node->localRotation);
}
