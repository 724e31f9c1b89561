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
#include "framework/UserDataStore.h"

namespace Velbo::HyperCasual {

class CpiTestKit;

class SystemService : public Component, public Application::Root {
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
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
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

  template <class V>
  void Fields(V& v) {
    v("reviewRequestTimeInSeconds", reviewRequestTimeInSeconds);
    v("resolutionSettings", resolutionSettings);
  }
  TW_FIELDS(SystemService)

  // The store to keep the record in; the shared preferences unless set before ManualStart.
  void SetPreferences(Preferences& preferences) { store.SetPreferences(preferences); }
  Preferences& Prefs() { return store.Prefs(); }
  void SetAnalyticsSink(IAnalyticsSink* sink) { analyticsSink = sink; }
  // Seeds the draw of the A/B test groups (tests); otherwise it is seeded from the device.
  void SeedRandom(uint32_t seed) { random.seed(seed); }
  // The refresh rate that start-up turns into the target frame rate.
  static RefreshRate DisplayRefreshRate();
  // numerator / denominator as a float, rounded to the nearest integer with halves to even.
  static int ToFrameRate(RefreshRate rate);

  void ManualStart(CpiTestKit* cpiTestKit, const AbTestEntries& abTestEntries,
                   std::function<void()> onTestGroupAssign = nullptr);
  // The frame update: play time, level time and frames, interstitial timer.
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

  // --- advertisements, vibration and sound: seams until those services are connected ---
  // Shows an interstitial when at least `interval` seconds of play passed since the last one.
  virtual Co CoTryShowInterstitial(float interval, std::string placement);
  bool LastInterstitialShown() const { return lastInterstitialShown; }
  virtual bool RewardedReady() const { return false; }
  virtual bool AdPlaying() const { return false; }
  virtual void LoadRewarded() {}
  virtual bool HasVibrator() const { return false; }
  bool VibrationEnabled() const { return store.Record().vibrationEnabled; }
  virtual void VibrateWeak() {}
  float InterstitialTimer() const { return interstitialTimer; }
  void ResetInterstitialTimer() { interstitialTimer = 0; }
  int BuildVersion() const { return buildVersion; }
  float LevelTime() const { return levelTime; }
  int LevelFrames() const { return levelFrames; }

  // Reports an exception log entry to analytics, its stack trace split into at most 8 pieces.
  void ReportException(const std::string& message, const std::string& stackTrace);

  void OnDestroy() override;
  // Built from a scene template: the engine drives it from the next frame on.
  void OnCreated() override;

 protected:
  bool lastInterstitialShown = false;

 private:
  void InitializeAbTests(const AbTestEntries& entries);
  void OnLogMessage(LogType type, const std::string& message);
  void LogLevelResult(const char* label);
  void QueueLevelResultEvent(const std::string& name);
  void QueueEvent(const std::string& name, const Json& parameters);
  static int64_t GetInstallTimestamp();
  std::optional<std::string> TryGetTestGroupStringValue(int index, const std::string& prefix) const;

  UserDataStore store;
  IAnalyticsSink* analyticsSink = nullptr;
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
