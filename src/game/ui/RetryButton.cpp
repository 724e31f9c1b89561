/*
 * Decides from decaying averages of press time and velocity when to offer a retry. ManualUpdate
 * feeds both averages and switches the button, and a click only sets a flag that stays until
 * ResetClicked. ManualStart sets the version, which selects the averaging window and whether the
 * button can appear at all.
 */
#include "game/ui/RetryButton.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/Log.h"

using Velbo::UiButton;
using Velbo::UiLayout;
using Velbo::UiPainter;

namespace {
// Shortest text that reads back as the same float.
std::string FloatText(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
  return std::string(buffer, result.ptr);
}
}  // namespace

RetryButton::RetryButton() : ButtonWidget("RetryButton") {}

void RetryButton::OnButtonClick(UiButton&) { Click(); }

void RetryButton::ManualStart(int version_) {
  version = version_;
  Hide();
}

// Clears the averages too, so the evidence has to build up again from zero; the clicked flag is
// kept.
void RetryButton::Hide() {
  button->shown = false;
  downTime = 0;
  smoothedVelocity = Vector3::zero();
}

void RetryButton::ManualUpdate(float deltaTime, bool anyDown, const IPlayer* player) {
  if (!player) {
    Hide();
    return;
  }
  float window = Window(version);
  float f = 1 - std::clamp(deltaTime / window, 0.0f, 1.0f);
  Vector3 velocity = player->CenterVelocity();
  // Under constant pressing this approaches the window length, 6 s from version 28 on, so it
  // passes the threshold of 3 after about 4.2 s, not 3.
  downTime = downTime * f + (anyDown ? deltaTime : 0);
  // Summed as a vector, so movements in opposite directions cancel out.
  smoothedVelocity = smoothedVelocity * f + velocity * deltaTime;
  float s = smoothedVelocity.Magnitude() / window;
  if (button->shown) {
    // The limit for hiding (2) is well above the one for showing (0.5), so the button does not
    // flicker around a single speed.
    if (version < 28 || s > 2) button->shown = false;
  } else if (version >= 28 && velocity.Magnitude() < 0.5f && s < 0.5f && downTime > 3) {
    Log::Info("ShowEmergencyRetry: s=" + FloatText(s) + " dt=" + FloatText(downTime));
    button->shown = true;
  }
}

void RetryButton::Layout(const UiLayout& layout) {
  button->rect = layout.PlaceRect(anchor, offset, size);
}

void RetryButton::Draw(UiPainter& p) {
  Layout(p.Layout());
  if (!button->shown) return;
  const UiLayout::Rect& r = button->rect;
  bool pressed = button->Pressed();
  p.Button(r, UiPainter::kOrange, pressed);
  float h = r.Size().y;
  Vector2 c = UiPainter::ButtonFaceCenter(r, pressed);
  float icon = h * 0.26f;
  float textWidth = p.MeasureText(36, "RETRY").x;
  float left = c.x - (icon * 2 + h * 0.15f + textWidth) * 0.5f;
  p.RetryArrow(Vector2(left + icon, c.y), icon, UiPainter::kWhite);
  p.Text(Vector2(left + icon * 2 + h * 0.15f, c.y), 36, "RETRY", UiPainter::kWhite, {0, 0.5f});
}
