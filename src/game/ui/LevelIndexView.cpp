/*
 * Splits a level number into decimal places and draws those in use as centred text under a label.
 * Show fills the places that Draw reads; Hide only clears the shown flags.
 */
#include "game/ui/LevelIndexView.h"

#include <algorithm>
#include <string>

using Velbo::UiPainter;

LevelIndexView::LevelIndexView(int digitCount) : digits((size_t)std::max(1, digitCount)) {}

void LevelIndexView::Show(int index_) {
  index = index_;
  int largest = 1;
  for (size_t i = 0; i < digits.size(); ++i) largest *= 10;
  // Widened so that index + 1 cannot overflow. With three digits, index 1500 shows 999, and a
  // negative index shows 0.
  number = (int)std::clamp((long long)index + 1, 0LL, (long long)largest - 1);
  int rest = number;
  // From the units upwards: a place is shown while there is something left above the units.
  for (size_t place = 0; place < digits.size(); ++place) {
    digits[place].value = rest % 10;
    // For 42 the places are 2, 4 and a hidden 0; for 0 the units still show.
    digits[place].shown = place == 0 || rest > 0;
    rest /= 10;
  }
  labelShown = true;
}

void LevelIndexView::Hide() {
  for (Digit& d : digits) d.shown = false;
  labelShown = false;
}

void LevelIndexView::Draw(UiPainter& p) const {
  std::string text;
  for (size_t place = digits.size(); place-- > 0;)
    if (digits[place].shown) text += (char)('0' + digits[place].value);
  Vector2 c = p.Layout().Place(anchor, offset);
  if (labelShown) p.Text(c - Vector2(0, p.Px(digitSize * 0.62f)), digitSize * 0.4f, "LEVEL", UiPainter::kWhite);
  p.Text(c, digitSize, text, UiPainter::kWhite);
}
