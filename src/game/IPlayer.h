#pragma once
// What the level and the camera see of a wrapped man, the player's or the rival's. Every call is
// answered by the wrapped man; without one the properties read as zero or false.
#include "engine/Vector3.h"
#include "game/men/Man.h"

class IPlayer {
 public:
  virtual ~IPlayer() = default;
  virtual Man* GetMan() const = 0;
  virtual Vector3 CenterPosition() const = 0;
  virtual Vector3 MassCenter() const = 0;
  virtual Vector3 CenterVelocity() const = 0;
  virtual Vector3 LastMoveForward() const = 0;
  virtual bool Goaled() const = 0;
  virtual bool Alive() const = 0;
  virtual bool Crashed() const = 0;
  virtual void Die(Man::CauseOfDeath cause) = 0;
};
