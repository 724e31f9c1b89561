#pragma once
// Drives the advertisement mediation SDK: keeps one interstitial and one rewarded advertisement
// loaded (with retry and back-off), shows the banner, shows full-screen advertisements as
// routines that wait until they close, offers an emergency "next" button when the SDK never
// reports the end, and reports revenue, clicks and failures to analytics.
#include <limits>
#include <memory>
#include <string>

#include "engine/Co.h"
#include "framework/ads/AdKeys.h"
#include "framework/ads/IAdSdk.h"

namespace Velbo::HyperCasual {

class Analytics;
class AdjustWrapper;

class AdService {
 public:
  float emergencyNextButtonWaitTime = 5;
  float checkLoadStateInterval = 1;

  // Load timer bands: above kLoadedBand loaded; (0, kLoadedBand) queued; (kIdleBand, 0] outstanding;
  // kIdleBand or below idle.
  static constexpr float kLoadedBand = 1e10f;
  static constexpr float kIdleBand = -1e10f;
  static constexpr float kLoaded = std::numeric_limits<float>::max();
  static constexpr float kIdle = std::numeric_limits<float>::lowest();

  explicit AdService(std::unique_ptr<IAdSdk> sdk);
  ~AdService();

  // Set-up and SDK initialisation; `adjust` is asked to re-check tracking at the end (may be none).
  Co CoStart(Analytics* analytics, AdjustWrapper* adjust, AdKeys adKeys);
  void ManualUpdate(float unscaledDeltaTime);
  Co CoShowInterstitial(std::string placement);
  Co CoShowRewarded();
  void LoadRewarded();
  void HideBanner() { bannerDisableRequested = true; }
  void ShowMediationDebugger() { sdk->ShowMediationDebugger(); }
  void ShowCreativeDebugger() { sdk->ShowCreativeDebugger(); }
  // Draws the SDK's placeholders and the emergency button.
  void Draw();
  void PressEmergencyButton();

  bool Ready() const { return ready; }
  bool RewardedReady() const { return rewardedLoadTimer > kLoadedBand; }
  bool InterstitialReady() const { return interstitialLoadTimer > kLoadedBand; }
  bool AnyVisible() const { return emergencyButtonVisible; }
  bool Playing() const { return playing; }
  bool LastAdShown() const { return lastAdShown; }
  bool LastRewardedReceived() const { return lastRewardedReceived; }
  bool IsInChina() const { return isInChina; }
  float InterstitialLoadTimer() const { return interstitialLoadTimer; }
  float RewardedLoadTimer() const { return rewardedLoadTimer; }
  int InterstitialLoadFailCount() const { return interstitialLoadFailCount; }
  IAdSdk& Sdk() { return *sdk; }

 private:
  enum class Kind { Interstitial, Rewarded };
  Co CoInitializeSdk();
  Co CoWaitFullScreen();
  void Subscribe();
  void StartLoad(Kind kind);
  void PollReady(Kind kind);
  void OnLoadFailed(Kind kind);
  void OnClicked(bool& clickedFlag, const char* placement);
  void OnRevenuePaid(const IAdSdk::AdInfo& info, const char* placement);
  void QueueEvent(const std::string& name);
  float& Timer(Kind kind) { return kind == Kind::Interstitial ? interstitialLoadTimer : rewardedLoadTimer; }
  int& FailCount(Kind kind) { return kind == Kind::Interstitial ? interstitialLoadFailCount : rewardedLoadFailCount; }
  const AdKeys::Key& Unit(Kind kind) const {
    return kind == Kind::Interstitial ? adKeys.MaxInterstitialAdUnitId : adKeys.MaxRewardedAdUnitId;
  }

  std::unique_ptr<IAdSdk> sdk;
  Analytics* analytics = nullptr;
  AdjustWrapper* adjust = nullptr;
  AdKeys adKeys;
  bool ready = false;
  bool playing = false;
  bool lastAdShown = false;
  bool lastRewardedReceived = false;
  bool isInChina = false;
  int interstitialLoadFailCount = 0;
  int rewardedLoadFailCount = 0;
  float interstitialLoadTimer = 0;
  float rewardedLoadTimer = 0;
  float loadStateCheckTimer = 0;
  bool bannerDisableRequested = false;
  bool bannerShownOnce = false;
  bool currentBannerClicked = false;
  bool currentFullScreenAdClicked = false;
  bool emergencyButtonVisible = false;
};

}  // namespace Velbo::HyperCasual
