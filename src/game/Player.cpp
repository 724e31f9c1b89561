/*
 * Passes the level's and the pointer's input on to `man`, which StartMan sets. A failed start
 * leaves it null, so each method tests it and does nothing without a man.
 */
#include "game/Player.h"

#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "framework/input/PointerState.h"

TW_REGISTER_COMPONENT(Player)

void Player::ManualStart(IManLevel* level, const std::string& manName, std::optional<Vector3> color) {
  if (StartMan(level, manName, nullptr, color)) man->SetTiltMultiplier(1);
}

void Player::ChangeMan(IManLevel* level, const std::string& manName, std::optional<Vector3> color) {
  // Read before the old man is destroyed; without one, the wrapper's own node gives the place.
  Vector3 p = man ? man->CenterPosition() : GetNode()->Position();
  Quaternion pose = level ? level->RoadPose() : Quaternion::identity();
  // The old pointer is not used after this, because StartMan sets `man` to null before it loads
  // anything. If loading fails, the player has no man and the warp is skipped.
  if (man) Node::Destroy(man->GetNode());
  ManualStart(level, manName, color);
  if (man) man->Warp(p + Vector3(0, 2, 0), pose);
}

void Player::SetColor(Vector3 rgb) {
  if (man) man->SetColor(rgb);
}

void Player::ResetColor() {
  if (man) man->ResetColor();
}

void Player::ManualFixedUpdate(float deltaTime, const Velbo::HyperCasual::PointerState& pointerState,
                               Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck) {
  ManualFixedUpdate(deltaTime, pointerState.AnyDown(), pointerState.DownNormalizedPointerDeltaSum(), roadPose,
                    roadCenter, goalHeightForDeathCheck);
}

void Player::ManualFixedUpdate(float deltaTime, bool pointerDown, Vector2 dragSinceDown, Quaternion roadPose,
                               Vector3 roadCenter, float goalHeightForDeathCheck) {
  if (man)
    man->ManualFixedUpdate(deltaTime, pointerDown, dragSinceDown.x, dragSinceDown.y, roadPose, roadCenter,
                           goalHeightForDeathCheck);
}
