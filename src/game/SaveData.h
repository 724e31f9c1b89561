#pragma once
// The player's persisted progress: frontier level, money, men unveiled, bought and coloured, the man
// in use, and the shop items. Stored as JSON through the system service's user-data store.
#include <optional>
#include <string>
#include <vector>

#include "engine/Serialization.h"
#include "engine/Vector3.h"

class SaveData {
 public:
  static constexpr int Version = 1;

  enum class Item { LevelSelection = 0, SpeedMeter = 1 };

  // A list that may be absent: stored as null, so that "never unveiled anything" survives a round trip.
  template <class T>
  struct NullableList {
    std::optional<std::vector<T>> list;
    void ReadJson(const Json& j, FieldReader& r) {
      if (j.is_null()) {
        list.reset();
        return;
      }
      list.emplace();
      r.Read(j, *list, r.Where());
    }
    Json WriteJson(FieldWriter& w) const { return list ? w.Write(*list) : Json(nullptr); }
    bool operator==(const NullableList&) const = default;
  };

  struct Man {
    std::string name;
    bool unlocked = false;
    Vector3 color;
    bool coloringUnlocked = false;
    bool colorIsSet = false;

    Man() = default;
    Man(std::string name, bool unlocked) : name(std::move(name)), unlocked(unlocked) {}
    const std::string& Name() const { return name; }
    bool Unlocked() const { return unlocked; }
    Vector3 Color() const { return color; }
    bool ColoringUnlocked() const { return coloringUnlocked; }
    bool ColorIsSet() const { return colorIsSet; }
    void Unlock() { unlocked = true; }
    void UnlockColoring() { coloringUnlocked = true; }
    void SetColor(Vector3 c) {
      color = c;
      colorIsSet = true;
    }
    void ResetColor() { colorIsSet = false; }
    bool operator==(const Man&) const = default;

    template <class V>
    void Fields(V& v) {
      v("name", name);
      v("unlocked", unlocked);
      v("color", color);
      v("coloringUnlocked", coloringUnlocked);
      v("colorIsSet", colorIsSet);
    }
  };

  struct ItemState {
    std::string name;
    bool unlocked = false;

    ItemState() = default;
    ItemState(std::string name, bool unlocked) : name(std::move(name)), unlocked(unlocked) {}
    const std::string& Name() const { return name; }
    bool Unlocked() const { return unlocked; }
    void Unlock() { unlocked = true; }
    bool operator==(const ItemState&) const = default;

    template <class V>
    void Fields(V& v) {
      v("name", name);
      v("unlocked", unlocked);
    }
  };

  SaveData() = default;

  int LevelIndex() const { return levelIndex; }
  int FormatVersion() const { return version; }
  // The unveiled men in unveiling order; an absent list becomes (and stays) an empty one.
  const std::vector<Man>& Men();
  const std::string& UsingMan() const { return usingMan; }
  double Money() const { return money; }
  bool LevelSelectionUnlockedFlag() const { return levelSelectionUnlocked; }
  bool SpeedMeterUnlockedFlag() const { return speedMeterUnlocked; }
  // The stored item entries as they are (no legacy conversion); null when nothing was ever unveiled.
  const std::optional<std::vector<ItemState>>& ItemStates() const { return items.list; }

  void IncrementLevelIndex();
  void OverrideLevelIndex(int value) { levelIndex = value; }
  // Money stays a finite number: a change that would make it infinite or NaN (from a table with
  // absurd numbers) is refused, logged, and the last finite amount kept, so the save stays readable.
  void AddMoney(double value);
  bool SpendMoney(double value);

  void UnveilMan(const std::string& name);
  void UnlockMan(const std::string& name);
  void UseMan(const std::string& name) { usingMan = name; }
  void UnlockColoring(const std::string& name);
  bool IsUnveiledMan(const std::string& name) const { return FindMan(name) != nullptr; }
  bool IsUnlockedMan(const std::string& name) const;
  bool IsUnlockedColoring(const std::string& name) const;
  bool HasAnyToBeUnlocked() const;
  void SetManColor(const std::string& name, Vector3 color);
  void ResetManColor(const std::string& name);
  std::optional<Vector3> GetManColor(const std::string& name) const;
  std::optional<Vector3> GetUsingManColor() const { return GetManColor(usingMan); }

  static std::vector<Item> EnumerateItems() { return {Item::LevelSelection, Item::SpeedMeter}; }
  static const char* ItemName(Item item);
  // Entries whose name is no item of this game (a save edited by hand) are skipped.
  std::vector<Item> EnumerateUnveiledAndLockedItems() const;
  bool HasAnyUnveiledItem() const { return items.list && !items.list->empty(); }
  bool IsUnveiledItem(Item item);
  bool IsUnlockedItem(Item item);
  void UnveilItem(Item item);
  void UnlockItem(Item item);
  void UnlockLevelSelection() { levelSelectionUnlocked = true; }
  void UnlockSpeedMeter() { speedMeterUnlocked = true; }

  bool operator==(const SaveData&) const = default;

  template <class V>
  void Fields(V& v) {
    v("levelIndex", levelIndex);
    v("version", version);
    v("men", men);
    v("usingMan", usingMan);
    v("money", money);
    v("levelSelectionUnlocked", levelSelectionUnlocked);
    v("speedMeterUnlocked", speedMeterUnlocked);
    v("items", items);
  }

 private:
  Man* FindMan(const std::string& name);
  const Man* FindMan(const std::string& name) const;
  ItemState* FindItem(Item item);
  ItemState& FindOrAddItem(Item item);
  void TryUpgradeItemStates();

  int levelIndex = 0;
  int version = Version;
  NullableList<Man> men;
  std::string usingMan;
  double money = 0;
  bool levelSelectionUnlocked = false;
  bool speedMeterUnlocked = false;
  NullableList<ItemState> items;
};
