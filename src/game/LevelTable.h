#pragma once
// The game's tuning sheet, read from a JSON text resource: the campaign's level templates, the men
// and their prices, the overlay screens, and the economy's constants and price rules.
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "engine/Serialization.h"
#include "engine/Template.h"
#include "game/SaveData.h"

class Level;
class Node;

class LevelTable {
 public:
  // Price of something that is not for sale.
  static constexpr double NotForSale = DBL_MAX;

  struct Man {
    std::string name;
    double price = 0;
    double coloringPrice = NotForSale;
    const std::string& Name() const { return name; }
    double Price() const { return price; }
    double ColoringPrice() const { return coloringPrice; }
    template <class V>
    void Fields(V& v) {
      v("name", name);
      v("price", price);
      v("coloringPrice", coloringPrice);
    }
  };

  // The table at "LevelTables/" + name; null when there is none or it cannot be used (logged).
  static std::unique_ptr<LevelTable> Load(const std::string& name);
  // A table from its JSON text; null (logged, naming `file`, the key and the reason) when the text
  // is empty, malformed, holds a number outside its allowed range, or lists no levels or no men.
  static std::unique_ptr<LevelTable> Parse(const std::string& text, const std::string& file = "LevelTable");

  // Bounds of the economy's constants, so that no reward or price can overflow to infinity.
  static constexpr double kMaxInflationRatio = 10;
  static constexpr double kMaxMoneyMultiplier = 1e6;
  static constexpr double kMaxTimeScale = 100;

  int Count() const { return (int)levelNames.size(); }
  const std::string& RootPath() const { return rootPath; }
  const std::vector<std::string>& LevelNames() const { return levelNames; }
  const std::vector<Man>& Men() const { return men; }
  int CameraVersion() const { return cameraVersion; }
  int RetryVersion() const { return retryVersion; }
  const std::string& SettingsSceneName() const { return settingsSceneName; }
  int SettingsVersion() const { return settingsVersion; }
  const std::string& OfferSceneName() const { return offerSceneName; }
  int OfferVersion() const { return offerVersion; }
  float SettingsPhysicsTimeScale() const { return settingsPhysicsTimeScale; }
  const std::string& BuyButtonName() const { return buyButtonName; }
  double UnveilMoneyThresholdMultiplier() const { return unveilMoneyThresholdMultiplier; }
  float EnemySpeedControlFactor() const { return enemySpeedControlFactor; }
  double InflationRatio() const { return inflationRatio; }
  double InterstitialValue() const { return interstitialValue; }
  double RewardedValue() const { return rewardedValue; }
  bool MoneyVisible() const { return moneyVisible; }
  double LevelSelectionPrice() const { return levelSelectionPrice; }
  double SpeedMeterPrice() const { return speedMeterPrice; }

  double GetItemPrice(SaveData::Item item) const;
  double GetManPrice(const std::string& name) const;
  double GetColoringPrice(const std::string& name) const;
  // What the man costs next: himself while locked, then his colouring, then nothing for sale.
  double GetNextManPrice(const Man& man, const SaveData& saveData) const;

  // The resource path of the level template at an index of the looping campaign.
  std::string LevelPath(int index) const;
  // The level template at index; null (logged) when it is missing or malformed.
  std::shared_ptr<const Template> LoadPrefab(int index) const;
  // An instance of the template under parent, keeping its local placement; null for a null
  // template, a malformed one, or one that cannot be played (logged, see CheckPlayable).
  static Level* InstantiateLevel(const std::shared_ptr<const Template>& prefab, Node* parent);
  // Why an instantiated level cannot be played ("" when it can): no RouteTerrain, one whose
  // settings or points are out of range, no Player, or no Goal. A bare stage without course,
  // player and goal (what tests and tools drive by hand) passes.
  static std::string CheckPlayable(const Level& level);
  Level* InstantiateLevel(int index, Node* parent) const { return InstantiateLevel(LoadPrefab(index), parent); }

  // Money that one rewarded advertisement is worth at a (frontier) level index.
  double CalcRewardedValue(int levelIndex) const;
  bool CanBuy(double price, const SaveData& saveData, double rewardedValueMultiplier) const;
  bool HasBuyableItem(const SaveData& saveData) const;
  bool NeedsLoadingRewarded(const SaveData& saveData, double rewardedValueMultiplier) const;

  template <class V>
  void Fields(V& v) {
    v("rootPath", rootPath);
    v("levelNames", levelNames);
    v("men", men);
    v("cameraVersion", cameraVersion);
    v("retryVersion", retryVersion);
    v("settingsSceneName", settingsSceneName);
    v("settingsVersion", settingsVersion);
    v("offerSceneName", offerSceneName);
    v("offerVersion", offerVersion);
    v("settingsPhysicsTimeScale", settingsPhysicsTimeScale);
    v("buyButtonName", buyButtonName);
    v("unveilMoneyThresholdMultiplier", unveilMoneyThresholdMultiplier);
    v("enemySpeedControlFactor", enemySpeedControlFactor);
    v("inflationRatio", inflationRatio);
    v("interstitialValue", interstitialValue);
    v("rewardedValue", rewardedValue);
    v("moneyVisible", moneyVisible);
    v("levelSelectionPrice", levelSelectionPrice);
    v("speedMeterPrice", speedMeterPrice);
  }

 private:
  // Throws SerializationError naming the file, the key, the value and the allowed range.
  void Validate(const std::string& file) const;
  bool CanBuyOnlyByRewarded(double price, const SaveData& saveData, double rewardedValueMultiplier) const;
  int NormalizeLevelIndex(int index) const;
  const Man* FindMan(const std::string& name) const;

  std::string rootPath;
  std::vector<std::string> levelNames;
  std::vector<Man> men;
  int cameraVersion = -1;
  int retryVersion = 0;
  std::string settingsSceneName;
  int settingsVersion = 0;
  std::string offerSceneName;
  int offerVersion = 0;
  float settingsPhysicsTimeScale = 1;
  std::string buyButtonName = "BuyButton";
  double unveilMoneyThresholdMultiplier = 0;
  float enemySpeedControlFactor = 0;
  double inflationRatio = 0;
  double interstitialValue = 0;
  double rewardedValue = 0;
  bool moneyVisible = false;
  double levelSelectionPrice = NotForSale;
  double speedMeterPrice = NotForSale;
};
