#pragma once
// What the player sees when his man dies: the screen's edges flash red and a "FAILED" banner pops
// up with "TRY AGAIN" under it. It runs on its own clock, so it stays over the reloaded level for
// a moment and fades there: the same level is being played again. Its owner updates and draws it
// with the play screen, so behind a screen shown after the death it waits for the screen to close.
#include <string>

#include "engine/Vector2.h"

namespace Velbo {
class UiPainter;
}

class LevelFailed {
 public:
  // Placement of the banner's centre (fraction of the screen, offset in layout units): above the
  // head of the man who stands again at the start.
  Vector2 anchor{0.5f, 0.27f};
  Vector2 offset;
  // Seconds the banner stays whole, then takes to fade.
  float holdSeconds = 1.1f;
  float fadeSeconds = 0.4f;
  // Rate at which the banner pops up to full size, and at which the red flash fades (per second).
  float scaleSpeed = 14;
  float flashDecaySpeed = 2.5f;
  std::string text = "FAILED";
  std::string subText = "TRY AGAIN";

  void Show();
  void Hide() { visible = false; }
  bool Visible() const { return visible; }
  void ManualUpdate(float deltaTime);
  void Draw(Velbo::UiPainter& painter) const;

  // The banner's scale (0 to 1), its alpha and the flash's alpha now.
  float Scale() const { return scale; }
  float Alpha() const;
  float FlashAlpha() const;

 private:
  bool visible = false;
  float time = 0;
  float scale = 0;
};
