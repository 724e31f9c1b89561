#pragma once
// The part the player's and the rival's wrappers share: the man instance they made from a
// template under their node, and the IPlayer answers forwarded to it.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "game/IPlayer.h"

class ManWrapper : public Component, public IPlayer {
 public:
  Man* GetMan() const override { return man; }
  Vector3 CenterPosition() const override { return man ? man->CenterPosition() : Vector3::zero(); }
  Vector3 MassCenter() const override { return man ? man->MassCenter() : Vector3::zero(); }
  Vector3 CenterVelocity() const override { return man ? man->CenterVelocity() : Vector3::zero(); }
  Vector3 LastMoveForward() const override { return man ? man->LastMoveForward() : Vector3::zero(); }
  bool Goaled() const override { return man && man->Goaled(); }
  bool Alive() const override { return man && man->Alive(); }
  bool Crashed() const override { return man && man->Crashed(); }
  void Die(Man::CauseOfDeath cause) override {
    if (man) man->Die(cause);
  }
  void ManualUpdate(float deltaTime) {
    if (man) man->ManualUpdate(deltaTime);
  }
  void Warp(Vector3 p, Quaternion pose) {
    if (man) man->Warp(p, pose);
  }

 protected:
  // Instantiates "Men/" + manName under this node and starts it; logs "Can't Load Man: " and
  // leaves no man when there is no such template.
  bool StartMan(IManLevel* level, const std::string& manName, const Man::Materials* materials,
                std::optional<Vector3> color);

  Man* man = nullptr;
};
