#pragma once
// The settings screen's vibration switch: a round button with a phone that shakes when on and is
// struck through when off. A click flips the state and raises `Clicked`; the owner applies it.

#include "engine/Vector2.h"
#include "framework/ui/ButtonWidget.h"
#include "framework/ui/UiPainter.h"

namespace Velbo::HyperCasual {

class VibrationToggleButton : public ButtonWidget {
 public:
  // Placement of the button's centre and its diameter, in reference units.
  Vector2 anchor{0.5f, 0.5f};
  Vector2 offset;
  float diameter = 96;

  VibrationToggleButton();

  // Hidden for good when the device cannot vibrate.
  void ManualStart(bool supported, bool isOn);
  bool Clicked() const { return clicked; }
  void ResetClicked() { clicked = false; }
  bool On() const { return isOn; }
  bool Visible() const { return button->shown; }

  void Layout(const UiLayout& layout);
  void Draw(UiPainter& painter);

 private:
  void OnButtonClick(UiButton&) override;

  bool clicked = false;
  bool isOn = false;
};

}  // namespace Velbo::HyperCasual
