#include "game/ui/HoldHint.h"

#include <cmath>

#include "framework/ui/UiPainter.h"

using Velbo::UiPainter;

void HoldHint::Draw(UiPainter& p) const {
  if (!visible) return;
  // A slow pulse draws the eye without flickering.
  float pulse = 0.5f + 0.5f * std::sin(time * 4.0f);
  Vector2 c = p.Layout().Place(anchor, offset);
  // A finger's dot pulses left of the words, clear of the man above and the gauge below.
  float dot = p.Px(textSize * 0.32f);
  float halfText = p.MeasureText(textSize, "HOLD TO WALK").x * 0.5f;
  c.x += dot * 1.4f;
  p.RoundButton(c - Vector2(halfText + dot * 1.9f, 0), dot * (0.85f + 0.2f * pulse), UiPainter::kBlue, pulse > 0.5f,
                0.55f + 0.45f * pulse);
  p.Text(c, textSize, "HOLD TO WALK", UiPainter::kWhite, {0.5f, 0.5f}, 0.75f + 0.25f * pulse);
}
