#pragma once
// Wraps the player's man: turns the touch (held pointer and its drag) into his control input.
#include "game/ManWrapper.h"

namespace Velbo::HyperCasual {
class PointerState;
}

class Player : public ManWrapper {
  TW_FIELDS(Player)

 public:
  template <class V>
  void Fields(V&) {}

  void ManualStart(IManLevel* level, const std::string& manName, std::optional<Vector3> color);
  // Replaces the man by a new one 2 units above the old one's centre, facing along the road.
  void ChangeMan(IManLevel* level, const std::string& manName, std::optional<Vector3> color);
  void SetColor(Vector3 rgb);
  // Back to the man's own materials after a colouring.
  void ResetColor();
  void ManualFixedUpdate(float deltaTime, const Velbo::HyperCasual::PointerState& pointerState, Quaternion roadPose,
                         Vector3 roadCenter, float goalHeightForDeathCheck);
  // The same with the pointer given as values (scripted input, benches).
  void ManualFixedUpdate(float deltaTime, bool pointerDown, Vector2 dragSinceDown, Quaternion roadPose,
                         Vector3 roadCenter, float goalHeightForDeathCheck);
};
