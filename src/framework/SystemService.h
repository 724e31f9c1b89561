#pragma once
// The game's one entry into the casual-game framework: its persisted record and the game's user
// data, the A/B test groups, level events with their timing, and the framework's seams.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Co.h"
#include "engine/Component.h"
#include "engine/Preferences.h"
#include "engine/Serialization.h"
#include "engine/Time.h"
#include "framework/ISoundManager.h"
#include "framework/IVibrator.h"
#include "framework/StoreReview.h"
#include "framework/UserDataStore.h"
#include "framework/ads/AdSdkStandIn.h"
#include "framework/debug/HiddenCommand.h"

namespace Velbo {
class DebugMenuBase;
}

namespace Velbo::HyperCasual {

class AdService;
class AdjustWrapper;
class Analytics;
class CpiTestKit;
class FirebaseWrapper;
class FpsView;
class IAdSdk;

class SystemService : public Component, public Application::Root, public IVibrator {
 public:
  using SaveData = SystemServiceSaveData;

  // One A/B test: its slot in the stored group list, its name and its candidate values (the first
  // is the default).
  struct AbTestEntry {
    int index = 0;
    std::string prefix;
    std::vector<std::string> values;
    static AbTestEntry CreateBool(int index, std::string prefix) { return {index, std::move(prefix), {"on", "off"}}; }
  };
  // The active entries indexed by slot; an empty place is a slot without an active entry.
  using AbTestEntries = std::vector<std::optional<AbTestEntry>>;

  struct ResolutionSettings {
    // A candidate quality setting: it serves rendered sizes below its shadow-map resolution.
    struct UrpAsset {
      int mainLightShadowmapResolution = 2048;
      template <class V>
      void Fields(V& v) {
        v("mainLightShadowmapResolution", mainLightShadowmapResolution);
      }
    };
    std::vector<UrpAsset> urpAssets{{1024}, {2048}, {4096}};
    float defaultUrpDpi = 250;
    float highFpsRatioThreshold = 0.9f;
    float lowFpsRatioThreshold = 0.4f;
    float resolutionPremium = 2;
    float shadowDistanceCasceded = 256;
    float shadowDistanceNonCasceded = 64;
    int minVmin = 480;
    bool shadowCascadeEnabled = false;
    float resolutionUpdateTimeThreshold = 8;
    float GetShadowDistance(bool cascaded) const { return cascaded ? shadowDistanceCasceded : shadowDistanceNonCasceded; }
    template <class V>
    void Fields(V& v) {
      v("urpAssets", urpAssets);
      v("defaultUrpDpi", defaultUrpDpi);
      v("highFpsRatioThreshold", highFpsRatioThreshold);
      v("lowFpsRatioThreshold", lowFpsRatioThreshold);
      v("resolutionPremium", resolutionPremium);
      v("shadowDistanceCasceded", shadowDistanceCasceded);
      v("shadowDistanceNonCasceded", shadowDistanceNonCasceded);
      v("minVmin", minVmin);
      v("shadowCascadeEnabled", shadowCascadeEnabled);
      v("resolutionUpdateTimeThreshold", resolutionUpdateTimeThreshold);
    }
  };

  // Where analytics events and user properties go; none until the analytics queue is connected.
  class IAnalyticsSink {
   public:
    virtual ~IAnalyticsSink() = default;
    // parameters: a JSON object whose keys are in sending order.
    virtual void QueueEvent(const std::string& name, const Json& parameters) = 0;
    virtual void SetUserProperties(const std::vector<std::pair<std::string, std::string>>& pairs) = 0;
  };

  // The display's refresh rate as the ratio the platform reports.
  struct RefreshRate {
    uint32_t numerator = 60;
    uint32_t denominator = 1;
  };

  SystemService();
  ~SystemService() override;

  int reviewRequestTimeInSeconds = 1200;
  ResolutionSettings resolutionSettings;
  // The debug menu's tap code (digits 1 to 9 on a 3 x 3 grid, "1" bottom-left); when empty, the
  // resource "Velbo/HiddenCommand" gives it.
  std::string hiddenCommandPassword;

  template <class V>
  void Fields(V& v) {
    v("reviewRequestTimeInSeconds", reviewRequestTimeInSeconds);
    v("resolutionSettings", resolutionSettings);
    v("hiddenCommandPassword", hiddenCommandPassword);
  }
  TW_FIELDS(SystemService)

  // The store to keep the record in; the shared preferences unless set before ManualStart.
  void SetPreferences(Preferences& preferences) { store.SetPreferences(preferences); }
  Preferences& Prefs() { return store.Prefs(); }
  void SetAnalyticsSink(IAnalyticsSink* sink) { analyticsSink = sink; }
  // The advertisement SDK to drive; the local stand-in with the data folder's settings unless set
  // before ManualStart.
  void SetAdSdk(std::unique_ptr<IAdSdk> sdk);
  void SetSoundManager(ISoundManager* manager) { soundManager = manager; }
  ISoundManager* SoundManager() const { return soundManager; }
  // The device vibrator behind the player's switch; none means the device has none.
  void SetDeviceVibrator(IVibrator* device) { deviceVibrator = device; }
  // Seeds the draw of the A/B test groups (tests); otherwise it is seeded from the device.
  void SeedRandom(uint32_t seed) { random.seed(seed); }
  // The refresh rate that start-up turns into the target frame rate.
  static RefreshRate DisplayRefreshRate();
  // numerator / denominator as a float, rounded to the nearest integer with halves to even.
  static int ToFrameRate(RefreshRate rate);

  void ManualStart(CpiTestKit* cpiTestKit, const AbTestEntries& abTestEntries,
                   std::function<void()> onTestGroupAssign = nullptr);
  // The frame update: play time, level time and frames, interstitial timer, the resolution
  // decision, the advertisement service, analytics, the debug aids.
  void FrameUpdate(float unscaledDeltaTime);
  void Update() override { FrameUpdate(Time::UnscaledDeltaTime()); }

  // --- level events ---
  void OnLevelStart(bool sendEvent);
  void OnLevelEnd(bool sendEvent);
  void OnPastLevelEnd(bool sendEvent);
  void OnLevelFail(bool sendEvent);
  void OnPastLevelFail(bool sendEvent);

  // --- the record and the game's user data ---
  bool Save() { return store.Save(); }
  template <class T>
  bool SaveUserData(const T& data) {
    return store.SaveUserData(data);
  }
  template <class T>
  T LoadUserData() {
    return store.LoadUserData<T>();
  }
  bool HasUserData() const { return store.HasUserData(); }
  const SaveData& Record() const { return store.Record(); }
  // True when start-up found no readable record (a first start).
  bool FirstStart() const { return firstStart; }

  // --- A/B test groups ---
  std::optional<std::string> GetTestGroupRawValue(int index) const;
  bool HasTestGroupValue(const AbTestEntry& entry) const;
  std::string GetTestGroupStringValue(int index, const std::string& prefix, const std::string& defaultValue) const;
  std::string GetTestGroupStringValue(const AbTestEntry& entry) const;
  std::string GetTestGroupStringValue(const AbTestEntry* entry, const std::string& defaultValue) const;
  bool GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const;
  bool GetTestGroupBoolValue(const AbTestEntry& entry) const;
  bool GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const;
  int GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const;
  int GetTestGroupIntValue(const AbTestEntry& entry) const;
  int GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const;
  float GetTestGroupFloatValue(int index, const std::string& prefix, float defaultValue) const;
  float GetTestGroupFloatValue(const AbTestEntry& entry) const;
  float GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const;

  // --- debug level buttons: set by the game, run by the buttons ---
  std::function<void()> OnPrevLevelButton;
  std::function<void()> OnNextLevelButton;
  void PressPrevLevelButton();
  void PressNextLevelButton();

  // --- advertisements ---
  // Asks for the store review once its play time has come; otherwise shows an interstitial when
  // at least `interval` seconds of play passed since the last one.
  virtual Co CoTryShowInterstitial(float interval, std::string placement);
  bool LastInterstitialShown() const { return lastInterstitialShown; }
  Co CoShowRewarded();
  void LoadRewarded();
  bool RewardedReady() const;
  bool InterstitialReady() const;
  bool LastRewardedReceived() const;
  bool AdPlaying() const;
  void HideBanner();
  void ShowMediationDebugger();
  void ShowCreativeDebugger();
  AdService* GetAdService() { return adService.get(); }
  StoreReview& GetStoreReview() { return storeReview; }
  // The start-up routine (advertisement SDK, analytics back end, test-group properties) has ended.
  bool StartUpDone() const { return startUpDone; }

  // --- vibration ---
  IVibrator* Vibrator() { return this; }
  bool HasVibrator() const override { return deviceVibrator && deviceVibrator->HasVibrator(); }
  bool VibrationEnabled() const override { return store.Record().vibrationEnabled; }
  void SetEnableVibration(bool enabled) override;
  void VibrateWeak() override;
  void VibrateStrong() override;

  // --- rendering quality ---
  // One adaptive-resolution decision from an average frame time in milliseconds.
  void TryChangeResolution(float avgFrameTime, bool downOnly);
  // Applies a density, sample count and cascade switch; returns the effective density.
  float ApplyResolution(float dpi, int msaa, bool shadow);
  bool HasHighPerformance() const { return store.Record().urpDpi >= physicalDpi; }
  float ScreenDpi() const { return store.Record().urpDpi; }
  int MsaaSamples() const { return store.Record().msaa; }
  bool ShadowCascaded() const { return store.Record().shadowCascadeEnabled; }
  float PhysicalDpi() const { return physicalDpi; }
  // The screen that ManualStart read from the device (tests and tools set their own).
  void SetPhysicalScreen(int width, int height, float dpi) {
    physicalWidth = width;
    physicalHeight = height;
    physicalDpi = dpi;
  }
  int PhysicalWidth() const { return physicalWidth; }
  int PhysicalHeight() const { return physicalHeight; }
  // The screen resolution the latest ApplyResolution set.
  int RenderWidth() const { return renderWidth; }
  int RenderHeight() const { return renderHeight; }
  void SetShadowDistanceOverride(float distance);
  void ClearShadowDistanceOverride() { SetShadowDistanceOverride(0); }

  // --- debug aids ---
  HiddenCommand& GetHiddenCommand() { return hiddenCommand; }
  DebugMenuBase* DebugMenu() { return debugMenu.get(); }
  FpsView* GetFpsView() { return fpsView.get(); }
  void ShowDebugMenu();
  void SetEnableFpsView(bool enabled);
  void SetEnableLevelMoveDebug(bool enabled) { levelButtonsVisible = enabled; }
  bool LevelButtonsVisible() const { return levelButtonsVisible; }
  // The framework's overlay is shown: debug menu, emergency button, level buttons or frame times.
  bool CanvasVisible() const;
  void CheckAdjustNewAttStatus();
  float InterstitialTimer() const { return interstitialTimer; }
  void ResetInterstitialTimer() { interstitialTimer = 0; }
  int BuildVersion() const { return buildVersion; }
  float LevelTime() const { return levelTime; }
  int LevelFrames() const { return levelFrames; }

  Analytics* GetAnalytics() { return analytics.get(); }
  AdjustWrapper* Adjust() { return adjust.get(); }

  // Reports an exception log entry to analytics, its stack trace split into at most 8 pieces.
  void ReportException(const std::string& message, const std::string& stackTrace);

  void OnDestroy() override;
  // Built from a scene template: the engine drives it from the next frame on.
  void OnCreated() override;

 protected:
  bool lastInterstitialShown = false;

 private:
  void InitializeAbTests(const AbTestEntries& entries);
  Co CoStartUp();
  void FinishStartUp();
  void TryApplyResolution(float dpi, int msaa, bool shadow, float fps);
  void QueueAttributionEvent();
  void DrawOverlay();
  void FeedHiddenCommand();
  void OnLogMessage(LogType type, const std::string& message);
  void LogLevelResult(const char* label);
  void QueueLevelResultEvent(const std::string& name);
  void QueueEvent(const std::string& name, const Json& parameters);
  static int64_t GetInstallTimestamp();
  std::optional<std::string> TryGetTestGroupStringValue(int index, const std::string& prefix) const;

  UserDataStore store;
  IAnalyticsSink* analyticsSink = nullptr;
  std::shared_ptr<Analytics> analytics;
  std::shared_ptr<AdjustWrapper> adjust;
  std::unique_ptr<FirebaseWrapper> firebase;
  std::unique_ptr<IAdSdk> pendingAdSdk;
  std::unique_ptr<AdService> adService;
  StoreReview storeReview;
  ISoundManager* soundManager = nullptr;
  IVibrator* deviceVibrator = nullptr;
  HiddenCommand hiddenCommand;
  std::unique_ptr<DebugMenuBase> debugMenu;
  std::unique_ptr<FpsView> fpsView;
  bool levelButtonsVisible = false;
  bool startUpDone = false;
  bool attributionSent = false;
  int lowMemoryListener = 0;
  float physicalDpi = 160;
  float shadowDistanceOverride = 0;
  int renderWidth = 0;
  int renderHeight = 0;
  std::mt19937 random;
  int logListener = 0;
  bool firstStart = false;
  int buildVersion = 0;
  float levelTime = 0;
  int levelFrames = 0;
  float interstitialTimer = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
};

}  // namespace Velbo::HyperCasual
