/*
 * Starts the rival with private copies of his materials and steers his pace by his distance from
 * the player along the road.
 */
#include "game/Enemy.h"

#include <cmath>

#include "engine/ComponentRegistry.h"

TW_REGISTER_COMPONENT(Enemy)

void Enemy::ManualStart(IManLevel* level, const std::string& manName) {
  // Clearing first keeps a repeated start from piling up duplicates.
  sharedMaterials.clear();
  for (const Material& m : materials) sharedMaterials.push_back(std::make_shared<Material>(m));
  StartMan(level, manName, &sharedMaterials, std::nullopt);
}

float Enemy::CalcTiltMultiplier(Vector3 roadForward, Vector3 fromPlayer, float speedControlFactor) {
  // Level with the player gives 1; with factor 0.1, being 2 ahead gives about 0.82 and 2 behind
  // about 1.22.
  return std::exp(-Vector3::Dot(roadForward, fromPlayer) * speedControlFactor);
}

void Enemy::ManualFixedUpdate(float deltaTime, Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck,
                              const IPlayer* player, float speedControlFactor) {
  if (!man) return;
  if (player) {
    Vector3 a = man->CenterPosition() - player->CenterPosition();
    man->SetTiltMultiplier(CalcTiltMultiplier(roadPose * Vector3::forward(), a, speedControlFactor));
  }
  man->ManualFixedUpdate(deltaTime, true, 0, 0, roadPose, roadCenter, goalHeightForDeathCheck);
}
