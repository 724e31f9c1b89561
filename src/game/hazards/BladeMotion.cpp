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

void BladeMotion::ManualFixedUpdate(float deltaTime) {
  time += deltaTime;
  Node* node = GetNode();
  float wave = std::sin(2 * MathUtility::Pi * (speed * time + phase));
  switch (mode) {
    case Mode::Sweep: node->localRotation = restRotation * Quaternion::AngleAxis(amplitude * wave, axis); break;
    case Mode::Spin:
      node->localRotation = restRotation * Quaternion::AngleAxis(std::fmod(speed * time, 360.0f), axis);
      break;
    case Mode::Rise: node->localPosition = restPosition + restRotation * axis * (amplitude * wave); break;
  }
}
