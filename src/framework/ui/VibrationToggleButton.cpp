#include "framework/ui/VibrationToggleButton.h"

namespace Velbo::HyperCasual {

VibrationToggleButton::VibrationToggleButton() : node(UiButton::Create("VibrationToggleButton", button)) {}

void VibrationToggleButton::ManualStart(bool supported, bool isOn_) {
  button->shown = supported;
  if (!supported) return;
  isOn = isOn_;
  button->listener = this;
}

void VibrationToggleButton::OnButtonClick(UiButton&) {
  clicked = true;
  isOn = !isOn;
}

void VibrationToggleButton::Layout(const UiLayout& layout) {
  float size = diameter * layout.Scale();
  button->rect = UiLayout::Rect::Centered(layout.Place(anchor, offset), Vector2(size, size));
}

void VibrationToggleButton::Draw(UiPainter& p) {
  Layout(p.Layout());
  if (!button->shown) return;
  Vector2 c = button->rect.Center();
  float r = button->rect.Size().x * 0.5f;
  bool pressed = button->Pressed();
  p.RoundButton(c, r, isOn ? UiPainter::kBlue : UiPainter::kGrey, pressed);
  p.Phone(c + Vector2(0, pressed ? 0 : -r * 0.07f), r * 0.62f, UiPainter::kWhite, isOn);
}

}  // namespace Velbo::HyperCasual
