#pragma once
// The advertisement SDK key, the unit identifiers and the attribution tokens. They are settings of
// the build, not code: read from "ad-keys.json" in the data folder when present, else from the
// resource "Velbo/AdKeys". A key that is absent or null is none; "" is an empty value.
#include <optional>
#include <string>

#include "engine/Serialization.h"

namespace Velbo::HyperCasual {

class AdKeys {
 public:
  using Key = std::optional<std::string>;
  Key MaxSdkKey, MaxInterstitialAdUnitId, MaxRewardedAdUnitId, MaxBannerAdUnitId;
  Key AdjustAppToken, AdjustEngagementEventToken, AdjustGenericEventToken, AdjustLevelEndEventToken,
      AdjustLevelLoopEventToken, AdjustLevelStartEventToken, AdjustPurchaseEventToken,
      AdjustSessionStartEventToken;

  // The build's key set from the settings; all none (logged) when no settings can be read.
  static AdKeys Instantiate();
  static AdKeys FromJson(const Json& j);
  static bool IsSet(const Key& key) { return key && !key->empty(); }
  static constexpr const char* kFileName = "ad-keys.json";
};

}  // namespace Velbo::HyperCasual
