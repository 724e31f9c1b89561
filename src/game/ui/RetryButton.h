#pragma once
// The emergency retry: a button that appears when the player keeps pressing while the man does
// not get anywhere (from version 28 on), and goes away once he moves again.

#include "engine/Vector3.h"
#include "framework/ui/ButtonWidget.h"
#include "framework/ui/UiPainter.h"
#include "game/IPlayer.h"

class RetryButton : public Velbo::ButtonWidget {
 public:
  // Centre and size of the button, in reference units.
  Vector2 anchor{0.5f, 1};
  Vector2 offset{0, -272};
  Vector2 size{270, 96};

  RetryButton();

  void ManualStart(int version);
  void Hide();
  // Watches the player's man; without one there is nothing to rescue and the button stays hidden.
  void ManualUpdate(float deltaTime, bool anyDown, const IPlayer* player);
  void ManualUpdate(float deltaTime, bool anyDown) { ManualUpdate(deltaTime, anyDown, nullptr); }
  bool Visible() const { return button->shown; }
  bool Clicked() const { return clicked; }
  void ResetClicked() { clicked = false; }
  // What a tap on the button does.
  void Click() { clicked = true; }

  float DownTime() const { return downTime; }
  Vector3 SmoothedVelocity() const { return smoothedVelocity; }
  // The averaging window in seconds for a version.
  static float Window(int version) { return version >= 28 ? 6.0f : 1.0f; }

  void Layout(const Velbo::UiLayout& layout);
  void Draw(Velbo::UiPainter& painter);

 private:
  void OnButtonClick(Velbo::UiButton&) override;

  int version = 0;
  float downTime = 0;
  Vector3 smoothedVelocity;
  bool clicked = false;
};
