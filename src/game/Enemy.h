#pragma once
// Wraps the rival man: always walking along the road, and slowed down (through his tilt
// multiplier) while he is ahead of the player.
#include <vector>

#include "engine/render/Material.h"
#include "game/ManWrapper.h"

class Player;

class Enemy : public ManWrapper {
  TW_FIELDS(Enemy)

 public:
  // The rival's look: materials that replace the man's own ones of the same name.
  std::vector<Material> materials;

  template <class V>
  void Fields(V& v) {
    v("materials", materials);
  }

  void ManualStart(IManLevel* level, const std::string& manName);
  void ManualFixedUpdate(float deltaTime, Quaternion roadPose, Vector3 roadCenter, float goalHeightForDeathCheck,
                         const IPlayer* player, float speedControlFactor);
  // exp(-(fwd · a)·speedControlFactor), with a the rival's centre minus the player's.
  static float CalcTiltMultiplier(Vector3 roadForward, Vector3 fromPlayer, float speedControlFactor);

 private:
  Man::Materials sharedMaterials;
};
