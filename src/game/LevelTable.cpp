/*
 * Turns a JSON text into a table of levels, men and prices, and refuses one it cannot use before a
 * caller sees it. Load finds the text, Parse fills the fields and then checks their ranges, and
 * both report failure as null. Level lookups go from a wrapped index to a path, then to a
 * template, then to an instance that is checked for being playable. The price rules compare a
 * price with the saved money or with the worth of one rewarded advertisement. They only read the
 * save data; spending and unlocking are left to the callers.
 */
#include "game/LevelTable.h"

#include <sstream>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "game/Goal.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/terrain/RouteTerrain.h"
#include "math/MathUtility.h"

std::unique_ptr<LevelTable> LevelTable::Load(const std::string& name) {
  std::string path = "LevelTables/" + name;
  auto text = Resources::LoadText(path);
  if (!text) return nullptr;
  return Parse(*text, path);
}

std::unique_ptr<LevelTable> LevelTable::Parse(const std::string& text, const std::string& file) {
  if (text.empty()) {
    Log::Error("LevelTable json is empty.");
    return nullptr;
  }
  auto table = std::make_unique<LevelTable>();
  try {
    Json json = ParseJsonText(text, file);
    if (!json.is_object()) throw SerializationError(file + ": the table is not a JSON object");
    // The context only names the file in messages; a table holds no references.
    ReferenceContext context;
    context.file = file;
    FieldReader reader(json, &context);
    // The range check has to follow the reading, since it looks at the filled members. Anything
    // thrown on the way drops the half-filled table with its unique_ptr.
    table->Fields(reader);
    table->Validate(file);
  } catch (const std::exception& e) {
    Log::Exception(e);
    return nullptr;
  }
  // Without a level or a starting man there is no game to play.
  if (table->levelNames.empty() || table->men.empty()) {
    Log::Error(file + ": LevelTable lists no levels or no men.");
    return nullptr;
  }
  return table;
}

void LevelTable::Validate(const std::string& file) const {
  auto check = [&](const std::string& key, double value, double lo, double hi) {
    // Written as an accepting test so that a NaN, which fails both comparisons, falls through to
    // the throw. The bounds themselves are allowed.
    if (value >= lo && value <= hi) return;
    std::ostringstream msg;
    msg << file << ": key '" << key << "': " << value << " is outside the allowed range " << lo << " to " << hi;
    throw SerializationError(msg.str());
  };
  // Rewards grow as a cubic of inflationRatio × level index; within these bounds money stays
  // finite for any level index an int can hold.
  check("inflationRatio", inflationRatio, 0, kMaxInflationRatio);
  check("interstitialValue", interstitialValue, 0, kMaxMoneyMultiplier);
  check("rewardedValue", rewardedValue, 0, kMaxMoneyMultiplier);
  check("unveilMoneyThresholdMultiplier", unveilMoneyThresholdMultiplier, 0, kMaxMoneyMultiplier);
  check("settingsPhysicsTimeScale", settingsPhysicsTimeScale, 0, kMaxTimeScale);
  check("enemySpeedControlFactor", enemySpeedControlFactor, -kMaxTimeScale, kMaxTimeScale);
  // NotForSale is DBL_MAX, so the price checks refuse negative and infinite values but let the
  // default of an unpriced entry pass.
  check("levelSelectionPrice", levelSelectionPrice, 0, NotForSale);
  check("speedMeterPrice", speedMeterPrice, 0, NotForSale);
  for (size_t i = 0; i < men.size(); ++i) {
    std::string at = "men[" + std::to_string(i) + "].";
    check(at + "price", men[i].price, 0, NotForSale);
    check(at + "coloringPrice", men[i].coloringPrice, 0, NotForSale);
  }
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

// An unknown name costs NotForSale rather than 0, so a man missing from the table does not come
// out as free.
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
  // The remainder keeps the sign of the index, so negative results are shifted up: with 5 levels,
  // 7 gives 2, while -1 gives -1 and then 4.
  int r = index % n;
  return r < 0 ? r + n : r;
}

std::string LevelTable::LevelPath(int index) const {
  std::string path = "Levels/" + rootPath;
  // The path holds at least "Levels/", so back() has a character to read, and an empty rootPath
  // gets no second slash.
  if (path.back() != '/') path += "/";
  int i = NormalizeLevelIndex(index);
  // Fails only for a table without levels, where the index comes back unwrapped; the path then
  // ends at the folder.
  if (i >= 0 && i < Count()) path += levelNames[i];
  return path;
}

std::shared_ptr<const Template> LevelTable::LoadPrefab(int index) const {
  std::string path = LevelPath(index);
  std::shared_ptr<const Template> prefab;
  try {
    // Asking Resolve first sends an absent file to the log line below; the catch is for a template
    // that is found but fails to load.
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
    return nullptr;
  }
  // Refused like a malformed template, before anything of it starts.
  if (std::string fault = level ? CheckPlayable(*level) : ""; !fault.empty()) {
    Log::Exception(SerializationError(prefab->File() + ": the level cannot be played: " + fault));
    Node::Destroy(node);
    return nullptr;
  }
  return level;
}

std::string LevelTable::CheckPlayable(const Level& level) {
  Node* node = level.GetNode();
  auto* terrain = node->GetComponentInChildren<RouteTerrain>();
  bool player = node->GetComponentInChildren<Player>(), goal = node->GetComponentInChildren<Goal>();
  // A bare stage with no course, man or goal at all is what tests and tools drive by hand.
  if (!terrain && !player && !goal) return "";
  if (!terrain) return "it has no RouteTerrain";
  if (std::string fault = terrain->CheckSettings(); !fault.empty()) return fault;
  if (!player) return "it has no Player";
  if (!goal) return "it has no Goal";
  return "";
}

// The level enters only through inflationRatio × levelIndex, so with a ratio of 0 the value is the
// same at each level.
double LevelTable::CalcRewardedValue(int levelIndex) const {
  return MathUtility::ApproxExp3(inflationRatio * levelIndex) * 100 * rewardedValue;
}

// Money and reward are alternatives and are not added up. With 100 in hand, a reward of 200 and a
// multiplier of 1.25, a price of 250 passes by the reward and 251 does not.
bool LevelTable::CanBuy(double price, const SaveData& saveData, double rewardedValueMultiplier) const {
  if (price <= saveData.Money()) return true;
  return price <= CalcRewardedValue(saveData.LevelIndex()) * rewardedValueMultiplier;
}

bool LevelTable::CanBuyOnlyByRewarded(double price, const SaveData& saveData, double rewardedValueMultiplier) const {
  // The price must exceed the wallet, so whatever money alone can pay is excluded. With 300 in
  // hand and a reward reach of 250, no price qualifies.
  return price > saveData.Money() && price <= CalcRewardedValue(saveData.LevelIndex()) * rewardedValueMultiplier;
}

bool LevelTable::HasBuyableItem(const SaveData& saveData) const {
  for (SaveData::Item item : saveData.EnumerateUnveiledAndLockedItems())
    if (CanBuy(GetItemPrice(item), saveData, 1)) return true;
  // An unlocked man still counts through his colouring, because the price asked for is that of his
  // next step.
  for (const Man& m : men)
    if (CanBuy(GetNextManPrice(m, saveData), saveData, 1)) return true;
  return false;
}

bool LevelTable::NeedsLoadingRewarded(const SaveData& saveData, double rewardedValueMultiplier) const {
  // With a visible wallet, an advertisement is wanted only for what the money cannot pay already.
  // Without one, a price within reach of either money or reward is enough.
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
