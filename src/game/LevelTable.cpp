#include "game/LevelTable.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "game/Level.h"
#include "math/MathUtility.h"

std::unique_ptr<LevelTable> LevelTable::Load(const std::string& name) {
  auto text = Resources::LoadText("LevelTables/" + name);
  if (!text) return nullptr;
  return Parse(*text);
}

std::unique_ptr<LevelTable> LevelTable::Parse(const std::string& text) {
  if (text.empty()) {
    Log::Error("LevelTable json is empty.");
    return nullptr;
  }
  auto table = std::make_unique<LevelTable>();
  try {
    Json json = Json::parse(text);
    if (!json.is_object()) throw SerializationError("LevelTable: the table is not a JSON object");
    FromJson(json, *table, "LevelTable");
  } catch (const std::exception& e) {
    Log::Exception(e);
    return nullptr;
  }
  // Without a level or a starting man there is no game to play.
  if (table->levelNames.empty() || table->men.empty()) {
    Log::Error("LevelTable lists no levels or no men.");
    return nullptr;
  }
  return table;
}

double LevelTable::GetItemPrice(SaveData::Item item) const {
  switch (item) {
    case SaveData::Item::LevelSelection:
      return levelSelectionPrice;
    case SaveData::Item::SpeedMeter:
      return speedMeterPrice;
  }
  return NotForSale;
}

const LevelTable::Man* LevelTable::FindMan(const std::string& name) const {
  for (const Man& m : men)
    if (m.name == name) return &m;
  return nullptr;
}

double LevelTable::GetManPrice(const std::string& name) const {
  const Man* m = FindMan(name);
  return m ? m->price : NotForSale;
}

double LevelTable::GetColoringPrice(const std::string& name) const {
  const Man* m = FindMan(name);
  return m ? m->coloringPrice : NotForSale;
}

double LevelTable::GetNextManPrice(const Man& man, const SaveData& saveData) const {
  if (!saveData.IsUnlockedMan(man.name)) return man.price;
  if (!saveData.IsUnlockedColoring(man.name)) return man.coloringPrice;
  return NotForSale;
}

int LevelTable::NormalizeLevelIndex(int index) const {
  int n = Count();
  if (n == 0) return index;
  int r = index % n;
  return r < 0 ? r + n : r;
}

std::string LevelTable::LevelPath(int index) const {
  std::string path = "Levels/" + rootPath;
  if (path.back() != '/') path += "/";
  int i = NormalizeLevelIndex(index);
  if (i >= 0 && i < Count()) path += levelNames[i];
  return path;
}

std::shared_ptr<const Template> LevelTable::LoadPrefab(int index) const {
  std::string path = LevelPath(index);
  std::shared_ptr<const Template> prefab;
  try {
    if (!levelNames.empty() && !Resources::Resolve(path, {".json", ""}).empty()) prefab = Resources::LoadTemplate(path);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
  if (!prefab) Log::Error("レベルがないよ!! " + path);
  return prefab;
}

Level* LevelTable::InstantiateLevel(const std::shared_ptr<const Template>& prefab, Node* parent) {
  if (!prefab) return nullptr;
  Node* node = nullptr;
  try {
    node = Instantiate(*prefab, parent);
  } catch (const std::exception& e) {
    Log::Exception(e);
    return nullptr;
  }
  Level* level = node ? node->GetComponent<Level>() : nullptr;
  if (node && !level) {
    Log::Error("LevelTable: the template " + prefab->File() + " has no Level at its root.");
    Node::Destroy(node);
  }
  return level;
}

double LevelTable::CalcRewardedValue(int levelIndex) const {
  return MathUtility::ApproxExp3(inflationRatio * levelIndex) * 100 * rewardedValue;
}

bool LevelTable::CanBuy(double price, const SaveData& saveData, double rewardedValueMultiplier) const {
  if (price <= saveData.Money()) return true;
  return price <= CalcRewardedValue(saveData.LevelIndex()) * rewardedValueMultiplier;
}

bool LevelTable::CanBuyOnlyByRewarded(double price, const SaveData& saveData, double rewardedValueMultiplier) const {
  return price > saveData.Money() && price <= CalcRewardedValue(saveData.LevelIndex()) * rewardedValueMultiplier;
}

bool LevelTable::HasBuyableItem(const SaveData& saveData) const {
  for (SaveData::Item item : saveData.EnumerateUnveiledAndLockedItems())
    if (CanBuy(GetItemPrice(item), saveData, 1)) return true;
  for (const Man& m : men)
    if (CanBuy(GetNextManPrice(m, saveData), saveData, 1)) return true;
  return false;
}

bool LevelTable::NeedsLoadingRewarded(const SaveData& saveData, double rewardedValueMultiplier) const {
  auto test = [&](double price) {
    return moneyVisible ? CanBuyOnlyByRewarded(price, saveData, rewardedValueMultiplier)
                        : CanBuy(price, saveData, rewardedValueMultiplier);
  };
  for (SaveData::Item item : saveData.EnumerateUnveiledAndLockedItems())
    if (test(GetItemPrice(item))) return true;
  for (const Man& m : men)
    if (test(GetNextManPrice(m, saveData))) return true;
  return false;
}
