/*
 * Animates an amount of money and the labels of its changes. Show jumps straight to a value, while
 * SetDelta moves only the goal and starts a label. ManualUpdate then eases the number towards the
 * goal and moves and fades the labels, and Draw paints the result without changing any state.
 */
#include "game/ui/MoneyView.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/CultureInfo.h"
#include "framework/ui/NumberFormat.h"

using Velbo::NumberFormat;
using Velbo::UiPainter;

MoneyView::MoneyView() : cultureName(Velbo::CultureInfo::CurrentUICultureName()) {}

void MoneyView::ManualStart() {
  ClearDeltas();
  visible = false;
}

void MoneyView::ClearDeltas() {
  for (DeltaLabel& label : deltaValueTexts) label.alpha = 0;
}

void MoneyView::Show(double value) {
  visible = true;
  goalValue = currentValue = value;
  ClearDeltas();
}

void MoneyView::SetDelta(double delta) {
  goalValue += delta;
  DeltaLabel& label = deltaValueTexts[nextDeltaIndex];
  label.text = (delta < 0 ? "-" : "+") + NumberFormat::FormatN0(std::fabs(delta), cultureName);
  label.y = deltaStartY;
  label.alpha = 1;
  // The slots are reused in turn, so a fifth change while four labels are still visible replaces
  // the oldest one.
  nextDeltaIndex = (nextDeltaIndex + 1) % (int)deltaValueTexts.size();
}

void MoneyView::ManualUpdate(float deltaTime) {
  // The clamp stops a long frame from overshooting the goal. At speed 4, a 0.1 s frame covers 0.4
  // of the distance, and one of 0.25 s or more lands on the goal.
  currentValue += (goalValue - currentValue) * std::clamp(speed * deltaTime, 0.0f, 1.0f);
  for (DeltaLabel& label : deltaValueTexts) {
    label.y += deltaYSpeed * deltaTime;
    label.alpha = std::clamp(label.alpha - deltaFadeSpeed * deltaTime, 0.0f, 1.0f);
  }
}

std::string MoneyView::ValueText() const { return NumberFormat::FormatN0(currentValue, cultureName); }

void MoneyView::Draw(UiPainter& p) const {
  if (!visible) return;
  Vector2 right = p.Layout().Place(anchor, offset);
  std::string text = ValueText();
  // Millions shrink rather than run into the level number in the middle.
  float coin = p.Px(19);
  float gap = p.Px(10);
  // With maxWidth 190, the coin (38) and the gap (10) leave 142 units for the text.
  float size = p.FitSize(kValueSize, text, p.Px(maxWidth) - coin * 2 - gap);
  float width = p.MeasureText(size, text).x;
  p.Text(right, size, text, UiPainter::kWhite, {1, 0.5f});
  p.Coin(right - Vector2(width + gap + coin, 0), coin);
  for (const DeltaLabel& label : deltaValueTexts) {
    if (label.alpha <= 0) continue;
    // The label keeps no number, so its sign is read from the first character; a change of 0 has
    // "+" and counts as a gain.
    bool gain = label.text.rfind("-", 0) != 0;
    p.Text(right - Vector2(0, p.Px(label.y)), kDeltaSize, label.text, gain ? UiPainter::kGold : UiPainter::kRed, {1, 0.5f},
           label.alpha);
  }
}
