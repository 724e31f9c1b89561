#pragma once
// The level that the screens' men belong to: it has no course, plays none of the men's sounds and
// counts none of them as the player's.
#include "game/men/IManLevel.h"

class DummyLevel : public IManLevel {
 public:
  void PlaySe(Man*, const std::string&, float, float, Vector3, bool, Vibration) override {}
  bool IsMine(const Man*) const override { return false; }
  int SoundVersion() const override { return 0; }
  Quaternion RoadPose() const override { return Quaternion::LookRotation(Vector3(0, 0, -1)); }
};
