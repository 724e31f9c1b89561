/*
 * Draws a round button with a selectable icon and an optional badge, and records clicks in a flag
 * that stays set until ResetClicked. ManualStart picks the icon and leaves button and badge
 * hidden, so Show and ShowBudge come after it.
 */
#include "game/ui/SettingsButton.h"

#include <algorithm>

#include "engine/Log.h"

using Velbo::UiButton;
using Velbo::UiLayout;
using Velbo::UiPainter;

SettingsButton::SettingsButton() : ButtonWidget("SettingsButton") {}

void SettingsButton::OnButtonClick(UiButton&) { Click(); }

void SettingsButton::ManualStart(int iconVersion) {
  std::string name = "settingsIcon" + std::to_string(iconVersion);
  // A version without a listed icon, such as 7, leaves the current icon in place.
  if (std::find(iconSprites.begin(), iconSprites.end(), name) != iconSprites.end()) icon = name;
  Hide();
  HideBudge();
}

void SettingsButton::ShowBudge() {
  budgeVisible = true;
  Log::Info("SettingsButton.ShowBudge called.");
}

void SettingsButton::Layout(const UiLayout& layout) {
  button->rect = layout.PlaceRect(anchor, offset, Vector2(diameter, diameter));
}

void SettingsButton::Draw(UiPainter& p) {
  Layout(p.Layout());
  if (!button->shown) return;
  Vector2 iconCenter = p.RoundButton(*button, UiPainter::kBlue);
  Vector2 c = button->rect.Center();
  float r = button->rect.Size().x * 0.5f;
  if (icon == "settingsIcon1")
    p.Bars(iconCenter, r * 0.5f, UiPainter::kWhite);
  else
    p.Gear(iconCenter, r * 0.56f, UiPainter::kWhite);
  // An offset of 0.72 r on both axes is about 1.02 r from the centre, which puts the badge on the
  // rim.
  if (budgeVisible) p.Badge(c + Vector2(r * 0.72f, -r * 0.72f), r * 0.3f);
}
