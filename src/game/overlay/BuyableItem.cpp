/*
 * Fills and draws one shop row, with the name left of the row's centre and the buy button right of
 * it.
 */
#include "game/overlay/BuyableItem.h"

#include <cctype>

std::string BuyableItem::SpacedName(const std::string& name) {
  std::string out;
  for (char c : name) {
    // The cast is needed because isupper is undefined for negative char values.
    if (std::isupper((unsigned char)c)) out += ' ';
    out += c;
  }
  return out;
}

void BuyableItem::ManualStart(BuyButton::IReceiver* receiver, SaveData::Item value, int id, double price,
                              bool buyable) {
  item = value;
  nameText = SpacedName(SaveData::ItemName(value));
  button.anchor = {0.5f, 1};
  button.size = {180, 72};
  // The button takes its place once here while the name follows `offset` at each Draw, so `offset`
  // must be set before this call.
  button.SetLocalPosition(offset + Vector2(105, 0));
  button.ManualStart(receiver, id, price, buyable);
}

void BuyableItem::Draw(Velbo::UiPainter& painter) {
  if (!shown) return;
  const Velbo::UiLayout& layout = painter.Layout();
  Vector2 left = layout.Place({0.5f, 1}, offset + Vector2(-215, 0));
  float size = painter.FitSize(30, nameText, painter.Px(200));
  painter.Text(left, size, nameText, Velbo::UiPainter::kWhite, {0, 0.5f});
  button.Draw(painter);
}
