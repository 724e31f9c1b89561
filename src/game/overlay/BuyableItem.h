#pragma once
// One row of the shop's item list: the item's name and a buy button.
#include <string>

#include "framework/ui/BuyButton.h"
#include "game/SaveData.h"

class BuyableItem {
 public:
  using BuyButton = Velbo::HyperCasual::BuyButton;

  // Row centre, reference units from the bottom centre of the screen.
  Vector2 offset;

  void ManualStart(BuyButton::IReceiver* receiver, SaveData::Item item, int id, double price, bool buyable);
  void ManualUpdate(float deltaTime, bool rewardedReady) { button.ManualUpdate(deltaTime, rewardedReady); }
  void Draw(Velbo::UiPainter& painter);

  SaveData::Item Item() const { return item; }
  BuyButton& Button() { return button; }
  const std::string& NameText() const { return nameText; }
  bool shown = true;

  // An enumerator's name as a label: a space before every upper-case letter, the
  // first included (the label's leading space does not show).
  static std::string SpacedName(const std::string& name);

 private:
  SaveData::Item item = SaveData::Item::LevelSelection;
  std::string nameText;
  BuyButton button;
};
