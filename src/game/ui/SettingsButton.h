#pragma once
// The round button in the top corner that opens the settings and shop screen, with a red badge
// when something new can be bought. The icon is chosen by the icon version.
#include <string>
#include <vector>

#include "engine/Vector2.h"
#include "framework/ui/ButtonWidget.h"
#include "framework/ui/UiPainter.h"

class SettingsButton : public Velbo::ButtonWidget {
 public:
  // The icons the version picks from, by name: "settingsIcon0" is a gear, "settingsIcon1" three
  // bars (a menu).
  std::vector<std::string> iconSprites{"settingsIcon0", "settingsIcon1"};
  // Centre and diameter of the button, in reference units.
  Vector2 anchor{0, 0};
  Vector2 offset{60, 60};
  float diameter = 88;

  SettingsButton();

  void ManualStart(int iconVersion);
  void Show() { button->shown = true; }
  void Hide() { button->shown = false; }
  bool Visible() const { return button->shown; }
  void ShowBudge();
  void HideBudge() { budgeVisible = false; }
  bool BudgeVisible() const { return budgeVisible; }
  bool Clicked() const { return clicked; }
  void ResetClicked() { clicked = false; }
  // What a tap on the button does.
  void Click() { clicked = true; }
  const std::string& Icon() const { return icon; }

  void Layout(const Velbo::UiLayout& layout);
  void Draw(Velbo::UiPainter& painter);

 private:
  void OnButtonClick(Velbo::UiButton&) override;

  std::string icon = "settingsIcon0";
  bool budgeVisible = false;
  bool clicked = false;
};
