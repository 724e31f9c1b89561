/*
 * Places the round button anew at each draw, so it follows `offset`, and colours it by whether it
 * is active.
 */
#include "game/overlay/ColoringButton.h"

void ColoringButton::Draw(Velbo::UiPainter& painter, bool active) {
  button->rect = painter.Layout().PlaceRect({0, 0}, offset, Vector2(diameter, diameter));
  Vector2 icon = painter.RoundButton(*button, active ? Velbo::UiPainter::kGreen : Velbo::UiPainter::kOrange);
  painter.PaintDots(icon, button->rect.Size().x * 0.22f);
}
