/*
 * Lays out, draws and flips the switch; a click is only latched, staying set until the owner calls
 * ResetClicked.
 */
#include "framework/ui/VibrationToggleButton.h"

namespace Velbo::HyperCasual {

VibrationToggleButton::VibrationToggleButton() : ButtonWidget("VibrationToggleButton") {}

void VibrationToggleButton::ManualStart(bool supported, bool isOn_) {
  button->shown = supported;
  // Without support the state keeps its earlier value, false at first.
  if (!supported) return;
  isOn = isOn_;
}

void VibrationToggleButton::OnButtonClick(UiButton&) {
  clicked = true;
  isOn = !isOn;
}

void VibrationToggleButton::Layout(const UiLayout& layout) {
  button->rect = layout.PlaceRect(anchor, offset, Vector2(diameter, diameter));
}

void VibrationToggleButton::Draw(UiPainter& p) {
  // The rectangle is refreshed even while the button is hidden.
  Layout(p.Layout());
  if (!button->shown) return;
  Vector2 icon = p.RoundButton(*button, isOn ? UiPainter::kBlue : UiPainter::kGrey);
  p.Phone(icon, button->rect.Size().x * 0.31f, UiPainter::kWhite, isOn);
}

}  // namespace Velbo::HyperCasual
