#pragma once
// The wrapper of a man on show on a screen: he is made from his template and started (dressed and
// coloured) the way the level makes its men, as a child of this wrapper's node.
#include "game/ManWrapper.h"

class ShownMan : public ManWrapper {
 public:
  // False (logged) when there is no such man.
  bool ManualStart(IManLevel* level, const std::string& manName, const Man::Materials* materials,
                   std::optional<Vector3> color) {
    return StartMan(level, manName, materials, color);
  }
};
