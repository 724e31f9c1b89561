/*
 * Changes and queries the saved progress, whose men and items sit in two lists searched by name.
 * Either list may be absent: lookups then find nothing, while unveiling or unlocking creates it.
 * The methods that ask about, unveil or unlock a single item first convert the old per-item flags,
 * so they see both save forms. Pointers and references into the lists hold only until the next
 * entry is added, since the vector may move its elements.
 */
#include "game/SaveData.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"

const std::vector<SaveData::Man>& SaveData::Men() {
  if (!men.list) men.list.emplace();
  return *men.list;
}

void SaveData::IncrementLevelIndex() {
  // Stops at the largest int, because signed overflow is undefined.
  if (levelIndex < std::numeric_limits<int>::max()) ++levelIndex;
}

void SaveData::AddMoney(double value) {
  double sum = money + value;
  if (!std::isfinite(sum)) {
    Log::Error("SaveData: adding " + std::to_string(value) + " to the money would not give a finite amount; kept " +
               std::to_string(money));
    return;
  }
  money = sum;
}

bool SaveData::SpendMoney(double value) {
  // Written so that NaN fails too.
  if (!(value <= money) || !std::isfinite(money - value)) return false;
  money -= value;
  return true;
}

SaveData::Man* SaveData::FindMan(const std::string& name) {
  // as_const picks the const overload; without it this would call itself forever. Casting const
  // away is sound because this object is not const.
  return const_cast<Man*>(std::as_const(*this).FindMan(name));
}

const SaveData::Man* SaveData::FindMan(const std::string& name) const {
  if (!men.list) return nullptr;
  for (const Man& m : *men.list)
    if (m.name == name) return &m;
  return nullptr;
}

void SaveData::UnveilMan(const std::string& name) {
  if (FindMan(name)) return;
  if (!men.list) men.list.emplace();
  men.list->emplace_back(name, false);
}

void SaveData::UnlockMan(const std::string& name) {
  UnveilMan(name);
  // Never null here: UnveilMan has just found or added the entry.
  FindMan(name)->Unlock();
  // The first man unlocked also becomes the one in use; later unlocks leave the choice alone.
  if (usingMan.empty()) usingMan = name;
}

void SaveData::UnlockColoring(const std::string& name) {
  if (Man* m = FindMan(name)) m->UnlockColoring();
}

bool SaveData::IsUnlockedMan(const std::string& name) const {
  const Man* m = FindMan(name);
  return m && m->unlocked;
}

bool SaveData::IsUnlockedColoring(const std::string& name) const {
  const Man* m = FindMan(name);
  return m && m->coloringUnlocked;
}

bool SaveData::HasAnyToBeUnlocked() const {
  if (!men.list) return false;
  for (const Man& m : *men.list)
    if (!m.unlocked) return true;
  return false;
}

void SaveData::SetManColor(const std::string& name, Vector3 color) {
  if (Man* m = FindMan(name)) m->SetColor(color);
}

void SaveData::ResetManColor(const std::string& name) {
  if (Man* m = FindMan(name)) m->ResetColor();
}

std::optional<Vector3> SaveData::GetManColor(const std::string& name) const {
  const Man* m = FindMan(name);
  // A colour set before colouring is unlocked stays stored but is not returned until then.
  if (m && m->coloringUnlocked && m->colorIsSet) return m->color;
  return std::nullopt;
}

const char* SaveData::ItemName(Item item) {
  switch (item) {
    case Item::LevelSelection:
      return "LevelSelection";
    case Item::SpeedMeter:
      return "SpeedMeter";
  }
  return "";
}

// The result keeps the order of the stored entries, not that of the enum.
std::vector<SaveData::Item> SaveData::EnumerateUnveiledAndLockedItems() const {
  std::vector<Item> out;
  if (!items.list) return out;
  for (const ItemState& s : *items.list) {
    if (s.unlocked) continue;
    for (Item item : EnumerateItems())
      if (s.name == ItemName(item)) out.push_back(item);
  }
  return out;
}

SaveData::ItemState* SaveData::FindItem(Item item) {
  if (!items.list) return nullptr;
  for (ItemState& s : *items.list)
    if (s.name == ItemName(item)) return &s;
  return nullptr;
}

SaveData::ItemState& SaveData::FindOrAddItem(Item item) {
  if (ItemState* s = FindItem(item)) return *s;
  if (!items.list) items.list.emplace();
  return items.list->emplace_back(ItemName(item), false);
}

void SaveData::TryUpgradeItemStates() {
  // Older saves kept one flag per item; each flag becomes an unlocked entry exactly once.
  auto upgrade = [this](bool& flag, Item item) {
    if (!flag) return;
    // Cleared first, so later calls skip this item. FindOrAddItem reuses an entry that is already
    // there, so a save with both forms gets no duplicate.
    flag = false;
    FindOrAddItem(item).Unlock();
  };
  upgrade(levelSelectionUnlocked, Item::LevelSelection);
  upgrade(speedMeterUnlocked, Item::SpeedMeter);
}

bool SaveData::IsUnveiledItem(Item item) {
  TryUpgradeItemStates();
  return FindItem(item) != nullptr;
}

bool SaveData::IsUnlockedItem(Item item) {
  TryUpgradeItemStates();
  ItemState* s = FindItem(item);
  return s && s->unlocked;
}

void SaveData::UnveilItem(Item item) {
  TryUpgradeItemStates();
  FindOrAddItem(item);
}

void SaveData::UnlockItem(Item item) {
  TryUpgradeItemStates();
  FindOrAddItem(item).Unlock();
}
