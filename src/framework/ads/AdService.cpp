/*
 * Runs advertisements as a state machine on two load timers, whose value bands say whether a unit
 * is idle, queued, requested or loaded. ManualUpdate must run every frame: it drives the SDK,
 * counts the timers down, starts loads and polls for their results. The SDK's callbacks feed back
 * into the same timers and into `playing`, the flag on which the show routines wait. CoStart has
 * to finish before loads are started or polled, and callers read the outcome of a show from the
 * Last... getters.
 */
#include "framework/ads/AdService.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Gui.h"
#include "framework/analytics/AdjustWrapper.h"
#include "framework/analytics/Analytics.h"

namespace Velbo::HyperCasual {

AdService::AdService(std::unique_ptr<IAdSdk> sdk_) : sdk(std::move(sdk_)) {}
AdService::~AdService() = default;

void AdService::QueueEvent(const std::string& name) {
  if (analytics) analytics->AddEvent(name);
}

Co AdService::CoStart(Analytics* analytics_, AdjustWrapper* adjust_, AdKeys adKeys_) {
  analytics = analytics_;
  adjust = adjust_;
  adKeys = std::move(adKeys_);
  loadStateCheckTimer = checkLoadStateInterval;
  // Rewarded loading stays idle until LoadRewarded is called, whereas the interstitial is queued
  // during initialisation.
  rewardedLoadTimer = kIdle;
  emergencyButtonVisible = false;
  co_await CoInitializeSdk();
  // Also reached when the SDK key is missing, so start-up goes on without advertisements.
  ready = true;
}

Co AdService::CoInitializeSdk() {
  if (!AdKeys::IsSet(adKeys.MaxSdkKey)) {
    Log::Error("No MaxSDK Key. Inialization Skipped.");
    co_return;
  }
  sdk->SetSdkKey(*adKeys.MaxSdkKey);
  sdk->InitializeSdk();
  while (!sdk->IsInitialized()) {
    // The SDK's clock runs in ManualUpdate, every frame, ready or not.
    co_await NextFrame{};
  }
  // Callbacks are set before the banner is created or a load is started, so no result is missed.
  Subscribe();
  if (AdKeys::IsSet(adKeys.MaxBannerAdUnitId)) {
    sdk->CreateBanner(*adKeys.MaxBannerAdUnitId);
    sdk->SetBannerBackgroundColor(*adKeys.MaxBannerAdUnitId, Color(0.75f, 0.75f, 0.75f, 0.75f));
  }
  // The smallest step into the queued band: the countdown of a coming update uses it up and starts
  // the load. Setting 0 would mean a request is already outstanding, and no load would start.
  if (AdKeys::IsSet(adKeys.MaxInterstitialAdUnitId)) interstitialLoadTimer = 0.001f;
  std::string country = sdk->CountryCode();
  std::transform(country.begin(), country.end(), country.begin(), ::toupper);
  isInChina = country.find("CN") != std::string::npos || country.find("CHN") != std::string::npos ||
              country.find("CHINA") != std::string::npos;
  if (adjust) adjust->OnMaxSdkInitialized();
}

// Only units with an identifier get callbacks, so the lambdas can dereference their key. They
// capture `this`, which holds because the service owns the SDK that stores them.
void AdService::Subscribe() {
  auto& c = sdk->callbacks;
  if (AdKeys::IsSet(adKeys.MaxBannerAdUnitId)) {
    c.bannerLoaded = [this](const IAdSdk::AdInfo&) {
      // Only the first load shows the banner; the SDK refreshes it on its own afterwards.
      if (bannerShownOnce) return;
      bannerShownOnce = true;
      sdk->ShowBanner(*adKeys.MaxBannerAdUnitId);
    };
    c.bannerRevenuePaid = [this](const IAdSdk::AdInfo& info) {
      OnRevenuePaid(info, "banner");
      // A new paid impression allows one more click event for the banner.
      currentBannerClicked = false;
    };
    c.bannerClicked = [this](const IAdSdk::AdInfo&) { OnClicked(currentBannerClicked, "banner"); };
  }
  if (AdKeys::IsSet(adKeys.MaxInterstitialAdUnitId)) {
    // Clearing `playing` releases the waiting show routine; the tiny timer queues the replacement.
    c.interstitialHidden = [this](const IAdSdk::AdInfo&) {
      playing = false;
      lastAdShown = true;
      interstitialLoadTimer = 0.001f;
    };
    // `lastAdShown` keeps the false set at the start of the show, which tells the caller that
    // nothing was displayed.
    c.interstitialDisplayFailed = [this](const IAdSdk::AdInfo&) {
      if (analytics) analytics->AddErrorEvent("AddService.InterstitialDisplayFailed");
      playing = false;
      interstitialLoadTimer = 0.001f;
    };
    c.interstitialRevenuePaid = [this](const IAdSdk::AdInfo& info) { OnRevenuePaid(info, "interstitial"); };
    c.interstitialLoadFailed = [this](const std::string&) { OnLoadFailed(Kind::Interstitial); };
    c.interstitialClicked = [this](const IAdSdk::AdInfo&) { OnClicked(currentFullScreenAdClicked, "interstitial"); };
  }
  if (AdKeys::IsSet(adKeys.MaxRewardedAdUnitId)) {
    // An earned reward queues the next rewarded load; without one the unit goes idle until
    // LoadRewarded is called. The reward therefore has to be reported before the close.
    auto afterRewarded = [this] { rewardedLoadTimer = lastRewardedReceived ? 0.001f : kIdle; };
    c.rewardedHidden = [this, afterRewarded](const IAdSdk::AdInfo&) {
      playing = false;
      lastAdShown = true;
      afterRewarded();
    };
    c.rewardedDisplayFailed = [this, afterRewarded](const IAdSdk::AdInfo&) {
      if (analytics) analytics->AddErrorEvent("AddService.RewardedDisplayFailed");
      playing = false;
      afterRewarded();
    };
    c.rewardReceived = [this](const IAdSdk::AdInfo&) { lastRewardedReceived = true; };
    c.rewardedRevenuePaid = [this](const IAdSdk::AdInfo& info) { OnRevenuePaid(info, "rewarded"); };
    c.rewardedLoadFailed = [this](const std::string&) { OnLoadFailed(Kind::Rewarded); };
    c.rewardedClicked = [this](const IAdSdk::AdInfo&) { OnClicked(currentFullScreenAdClicked, "rewarded"); };
  }
}

void AdService::OnRevenuePaid(const IAdSdk::AdInfo& info, const char* placement) {
  if (info.revenue > 0 && analytics)
    analytics->AddRevenueEvent(placement, info.revenue, info.networkName, info.adUnitId, info.placement);
}

// `clickedFlag` refers to the banner's or the full-screen flag, so repeated clicks on one
// advertisement send a single event.
void AdService::OnClicked(bool& clickedFlag, const char* placement) {
  if (clickedFlag) return;
  clickedFlag = true;
  if (analytics) analytics->AddEvent("vb_ad_click", {Analytics::Param("placement", placement)});
}

void AdService::ManualUpdate(float dt) {
  // Runs even before `ready`, as initialisation waits on the SDK's clock. It comes first so that
  // the timers below already reflect this frame's callbacks.
  sdk->Update(dt);
  if (!ready) return;
  auto counting = [](float t) { return t > kIdleBand && t < kLoadedBand; };
  if (counting(rewardedLoadTimer)) {
    if (rewardedLoadTimer > 0) {
      rewardedLoadTimer -= dt;
      if (rewardedLoadTimer <= 0) StartLoad(Kind::Rewarded);
    }
  } else if (interstitialLoadTimer > 0 && interstitialLoadTimer < kLoadedBand) {
    // A rewarded advertisement queued or loading holds the interstitial's countdown back.
    interstitialLoadTimer -= dt;
    if (interstitialLoadTimer <= 0) StartLoad(Kind::Interstitial);
  }
  loadStateCheckTimer -= dt;
  // The SDK interface has no callback for a successful full-screen load, so success is found by
  // polling and may be noticed up to one interval late.
  if (loadStateCheckTimer <= 0) {
    PollReady(Kind::Rewarded);
    PollReady(Kind::Interstitial);
    loadStateCheckTimer = checkLoadStateInterval;
  }
  // A request made before `ready` stays set and is carried out here once start-up is done.
  if (bannerDisableRequested) {
    if (AdKeys::IsSet(adKeys.MaxBannerAdUnitId)) sdk->HideBanner(*adKeys.MaxBannerAdUnitId);
    bannerDisableRequested = false;
  }
}

void AdService::StartLoad(Kind kind) {
  if (!sdk->InternetReachable()) {
    // Offline: a failure from a fresh count, so that retries come every 2 s.
    FailCount(kind) = 0;
    OnLoadFailed(kind);
    return;
  }
  if (!AdKeys::IsSet(Unit(kind))) return;
  // Marked outstanding before the SDK is called, so that a failure reported from inside the call
  // can set its retry wait without being overwritten.
  Timer(kind) = 0;
  if (kind == Kind::Interstitial) {
    sdk->LoadInterstitial(*Unit(kind));
  } else {
    Log::Info("LoadRewarded");
    sdk->LoadRewarded(*Unit(kind));
  }
}

void AdService::PollReady(Kind kind) {
  float t = Timer(kind);
  // Covers 0, set by StartLoad, and small negative values, but not the idle value far below. A
  // queued timer is positive and is skipped.
  bool outstanding = t <= 0 && t > kIdleBand;
  if (!outstanding || !AdKeys::IsSet(Unit(kind))) return;
  bool isReady = kind == Kind::Interstitial ? sdk->IsInterstitialReady(*Unit(kind)) : sdk->IsRewardedReady(*Unit(kind));
  if (!isReady) return;
  FailCount(kind) = 0;
  Timer(kind) = kLoaded;
}

// Queues a retry after 2 to the power of the failure count, in seconds: the first failure waits 2,
// the third 8, and from the sixth on 64. Only the exponent is capped; the count goes on until
// PollReady finds an advertisement or a load is tried offline.
void AdService::OnLoadFailed(Kind kind) {
  int& count = FailCount(kind);
  count += 1;
  float wait = std::pow(2.0f, (float)std::min(count, 6));
  Timer(kind) = wait;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s Load Failed: %d t=%g", kind == Kind::Interstitial ? "Interstitial" : "Rewarded",
                count, wait);
  Log::Info(buf);
}

void AdService::LoadRewarded() {
  bool loaded = rewardedLoadTimer > kLoadedBand;
  bool outstanding = rewardedLoadTimer <= 0 && rewardedLoadTimer > kIdleBand;
  // Acts on an idle or a queued unit. For a queued one it cuts the back-off short, say from 64 s
  // to the next update, but keeps the failure count, so another failure still waits long.
  if (!loaded && !outstanding) rewardedLoadTimer = 0.001f;
}

Co AdService::CoShowInterstitial(std::string placement) {
  // A second show while one is running ends at once and leaves the running one's flags alone.
  if (playing) co_return;
  playing = false;
  lastAdShown = false;
  if (!AdKeys::IsSet(adKeys.MaxInterstitialAdUnitId)) {
    emergencyButtonVisible = false;
    co_return;
  }
  if (!InterstitialReady()) {
    QueueEvent("vb_interstitial_not_ready");
    emergencyButtonVisible = false;
    co_return;
  }
  // Set before the SDK is called, so a callback that clears it cannot be overwritten and leave the
  // wait below without an end.
  playing = true;
  currentFullScreenAdClicked = false;
  sdk->ShowInterstitial(*adKeys.MaxInterstitialAdUnitId, placement);
  co_await CoWaitFullScreen();
  emergencyButtonVisible = false;
}

Co AdService::CoShowRewarded() {
  if (playing) co_return;
  // Cleared before the readiness check, so a show that cannot start never reports an earlier
  // reward.
  lastRewardedReceived = false;
  playing = false;
  lastAdShown = false;
  if (!AdKeys::IsSet(adKeys.MaxRewardedAdUnitId) || !RewardedReady()) {
    emergencyButtonVisible = false;
    co_return;
  }
  playing = true;
  currentFullScreenAdClicked = false;
  sdk->ShowRewarded(*adKeys.MaxRewardedAdUnitId);
  co_await CoWaitFullScreen();
  emergencyButtonVisible = false;
}

// Ends when `playing` is cleared by the hidden callback, the display failure or the emergency
// button. The time is unscaled, so a paused game still gets the button, and reaching the limit
// only offers it: the wait goes on.
Co AdService::CoWaitFullScreen() {
  float t = 0;
  while (playing) {
    t += Time::UnscaledDeltaTime();
    if (t >= emergencyNextButtonWaitTime) emergencyButtonVisible = true;
    co_await NextFrame{};
  }
}

// Counts the advertisement as shown although the SDK never said so. The waiting routine ends when
// it next resumes.
void AdService::PressEmergencyButton() {
  playing = false;
  lastAdShown = true;
  emergencyButtonVisible = false;
}

void AdService::Draw() {
  sdk->Draw();
  if (!emergencyButtonVisible || !Gui::IsInitialized()) return;
  ImVec2 size = ImGui::GetIO().DisplaySize;
  // Above the banner's strip at the bottom.
  ImGui::SetNextWindowPos(ImVec2(size.x - 150, size.y - 170));
  ImGui::Begin("##emergencyNext", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  // Safe to act on before End, as the handler only sets flags and runs no callbacks.
  if (ImGui::Button("Next >", ImVec2(120, 60))) PressEmergencyButton();
  ImGui::End();
}

}  // namespace Velbo::HyperCasual
