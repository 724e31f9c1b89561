#pragma once
// The first level's hint: tells a new player to hold the screen, pulsing until his first press.
#include "engine/Vector2.h"

namespace Velbo {
class UiPainter;
}

class HoldHint {
 public:
  // Where it sits, as a fraction of the screen and an offset in layout units; text size in units.
  Vector2 anchor{0.5f, 0.7f};
  Vector2 offset{0, 0};
  float textSize = 44;

  void Show() { visible = true; }
  void Hide() { visible = false; }
  bool Visible() const { return visible; }
  void ManualUpdate(float deltaTime) { time += deltaTime; }
  void Draw(Velbo::UiPainter& painter) const;

 private:
  bool visible = false;
  float time = 0;
};
