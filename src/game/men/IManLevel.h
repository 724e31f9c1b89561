#pragma once
// What a man needs of the level he runs in: positional sounds (with vibration), whether he is the
// player's man, the sound version and the road's orientation at the player. The level implements it;
// benches and screens can give a quiet stand-in.
#include <string>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

class Man;

class IManLevel {
 public:
  enum class Vibration { None = 0, Weak = 1, Strong = 2 };

  virtual ~IManLevel() = default;
  virtual void PlaySe(Man* emitter, const std::string& name, float baseVolume, float pitch, Vector3 position,
                      bool listenerIsCamera, Vibration vibration) = 0;
  virtual bool IsMine(const Man* man) const = 0;
  virtual int SoundVersion() const = 0;
  virtual Quaternion RoadPose() const = 0;
};
