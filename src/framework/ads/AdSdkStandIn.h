#pragma once
// A local mediation SDK: advertisements are placeholders drawn over the game with a close button
// (a rewarded one pays out once watched for `rewardSeconds`). How it behaves is set by
// "ad-standin.json" in the data folder (or by the caller), so that tests and runs can inject
// empty fills, load latency, load and display failures, lost end reports and being offline.
#include <deque>
#include <filesystem>
#include <random>
#include <string>

#include "engine/Serialization.h"
#include "framework/ads/IAdSdk.h"

namespace Velbo::HyperCasual {

class AdSdkStandIn : public IAdSdk {
 public:
  struct Settings {
    float initLatency = 0.2f;      // seconds until the SDK reports itself initialised
    float fillRate = 1;            // chance that a load finds an advertisement
    float loadLatency = 0.5f;      // seconds from a load request to its result
    int failFirstLoads = 0;        // the first this many loads fail whatever the fill rate
    float displayFailRate = 0;     // chance that a show fails to display
    bool reportEnd = true;         // false: the SDK never reports that an advertisement closed
    float autoCloseSeconds = 3;    // without a window nobody presses close: it closes itself
    float rewardSeconds = 2;       // watching time that grants a reward
    double revenue = 0.002;        // revenue of one impression, USD
    std::string country = "US";
    bool online = true;
    int seed = 1;
    template <class V>
    void Fields(V& v) {
      v("initLatency", initLatency);
      v("fillRate", fillRate);
      v("loadLatency", loadLatency);
      v("failFirstLoads", failFirstLoads);
      v("displayFailRate", displayFailRate);
      v("reportEnd", reportEnd);
      v("autoCloseSeconds", autoCloseSeconds);
      v("rewardSeconds", rewardSeconds);
      v("revenue", revenue);
      v("country", country);
      v("online", online);
      v("seed", seed);
    }
  };
  static constexpr const char* kFileName = "ad-standin.json";
  // The settings from the file set with SetSettingsFile, else the data folder's file; the defaults
  // when it is missing (a broken file is logged and also gives the defaults).
  static Settings LoadSettings();
  static void SetSettingsFile(std::filesystem::path file) { settingsFile() = std::move(file); }

  explicit AdSdkStandIn(Settings settings);
  Settings& GetSettings() { return settings; }

  void SetSdkKey(const std::string& key) override { sdkKey = key; }
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized; }
  std::string CountryCode() const override { return settings.country; }
  bool InternetReachable() const override { return settings.online; }
  void CreateBanner(const std::string& adUnitId) override;
  void SetBannerBackgroundColor(const std::string&, Color color) override { bannerColor = color; }
  void ShowBanner(const std::string&) override { bannerVisible = true; }
  void HideBanner(const std::string&) override { bannerVisible = false; }
  void LoadInterstitial(const std::string& adUnitId) override { StartLoad(interstitial, adUnitId); }
  void ShowInterstitial(const std::string& adUnitId, const std::string& placement) override;
  bool IsInterstitialReady(const std::string&) const override { return interstitial.loaded; }
  void LoadRewarded(const std::string& adUnitId) override { StartLoad(rewarded, adUnitId); }
  void ShowRewarded(const std::string& adUnitId) override;
  bool IsRewardedReady(const std::string&) const override { return rewarded.loaded; }
  void ShowMediationDebugger() override;
  void ShowCreativeDebugger() override;
  void Update(float unscaledDeltaTime) override;
  void Draw() override;
  bool Showing() const override { return showing != nullptr; }
  bool BannerVisible() const { return bannerVisible; }

  // What a player does with the placeholder (the drawn buttons call these; tests call them too).
  void PressClose();
  void Click();

 private:
  struct Unit {
    bool interstitial = true;
    std::string adUnitId;
    bool loading = false;
    bool loaded = false;
    float loadTimer = 0;
    std::string placement;
    float shownTime = 0;
    bool rewardGiven = false;
  };
  static Unit MakeUnit(bool isInterstitial) {
    Unit u;
    u.interstitial = isInterstitial;
    return u;
  }
  void StartLoad(Unit& unit, const std::string& adUnitId);
  void Show(Unit& unit, const std::string& adUnitId, const std::string& placement);
  AdInfo Info(const Unit& unit) const;
  bool Chance(float p);
  static std::filesystem::path& settingsFile() {
    static std::filesystem::path file;
    return file;
  }

  Settings settings;
  std::mt19937 random;
  std::string sdkKey;
  bool initializing = false;
  bool initialized = false;
  float initTimer = 0;
  int loadsStarted = 0;
  Unit interstitial = MakeUnit(true);
  Unit rewarded = MakeUnit(false);
  Unit* showing = nullptr;
  bool displayFailPending = false;
  Unit* failing = nullptr;
  std::string bannerUnit;
  bool bannerLoadedPending = false;
  bool bannerVisible = false;
  Color bannerColor;
};

}  // namespace Velbo::HyperCasual
