#pragma once
// The level number at the top of the play screen: a "LEVEL" label over the number, one place per
// digit, without leading zeros.
#include <vector>

#include "engine/Vector2.h"
#include "framework/ui/UiPainter.h"

class LevelIndexView {
 public:
  // Centre of the number, in reference units from the anchor point, and its text size.
  Vector2 anchor{0.5f, 0};
  Vector2 offset{0, 78};
  float digitSize = 56;

  explicit LevelIndexView(int digitCount = 3);

  // Shows the zero-based level `index` as index + 1, kept within what the digits can show.
  void Show(int index);
  void Hide();
  void Draw(Velbo::UiPainter& painter) const;

  // The index last passed to Show, or -1 while hidden.
  int Shown() const { return labelShown ? index : -1; }
  // The number on screen.
  int Number() const { return number; }
  // Place 0 is the units.
  bool DigitShown(int place) const { return digits[place].shown; }
  int DigitValue(int place) const { return digits[place].value; }
  bool LabelShown() const { return labelShown; }

 private:
  struct Digit {
    int value = 0;
    bool shown = false;
  };
  std::vector<Digit> digits;
  int index = 0;
  int number = 0;
  bool labelShown = false;
};
