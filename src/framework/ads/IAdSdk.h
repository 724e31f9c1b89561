#pragma once
// What the advertisement service needs of a mediation SDK: its calls, and the callbacks it
// delivers on the main thread (during its Update).
#include <functional>
#include <string>

#include "engine/Color.h"

namespace Velbo::HyperCasual {

class IAdSdk {
 public:
  struct AdInfo {
    std::string adUnitId;
    std::string networkName;
    std::string placement;
    double revenue = 0;
  };
  using AdCallback = std::function<void(const AdInfo&)>;
  using UnitCallback = std::function<void(const std::string& adUnitId)>;
  struct Callbacks {
    AdCallback bannerLoaded, bannerRevenuePaid, bannerClicked;
    AdCallback interstitialDisplayFailed, interstitialHidden, interstitialRevenuePaid, interstitialClicked;
    UnitCallback interstitialLoadFailed;
    AdCallback rewardedDisplayFailed, rewardedHidden, rewardedRevenuePaid, rewardReceived, rewardedClicked;
    UnitCallback rewardedLoadFailed;
  };

  virtual ~IAdSdk() = default;
  Callbacks callbacks;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  virtual std::string CountryCode() const = 0;
  virtual bool InternetReachable() const = 0;
  virtual void CreateBanner(const std::string& adUnitId) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void LoadRewarded(const std::string& adUnitId) = 0;
  virtual void ShowRewarded(const std::string& adUnitId) = 0;
  virtual bool IsRewardedReady(const std::string& adUnitId) const = 0;
  virtual void ShowMediationDebugger() = 0;
  virtual void ShowCreativeDebugger() = 0;
  // Advances the SDK's own clock and delivers the callbacks that fall due.
  virtual void Update(float unscaledDeltaTime) = 0;
  // Draws what the SDK shows over the game (advertisements, banner); nothing by default.
  virtual void Draw() {}
  // An advertisement covers the game.
  virtual bool Showing() const = 0;
};

}  // namespace Velbo::HyperCasual
