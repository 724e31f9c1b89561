/*
 * Builds the key set from JSON text, taking the first source that can be opened and turning its
 * string fields into optional keys. Instantiate finds and parses the text, then hands the result
 * to FromJson, which can also be called alone. Neither keeps any state.
 */
#include "framework/ads/AdKeys.h"

#include <fstream>

#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace Velbo::HyperCasual {

AdKeys AdKeys::FromJson(const Json& j) {
  AdKeys k;
  // Only a JSON string sets a key: a missing name, null or a number leaves it none, and a root
  // that is not an object leaves all of them none.
  auto read = [&j](const char* name, Key& key) {
    if (j.is_object() && j.contains(name) && j[name].is_string()) key = j[name].get<std::string>();
  };
  read("MaxSdkKey", k.MaxSdkKey);
  read("MaxInterstitialAdUnitId", k.MaxInterstitialAdUnitId);
  read("MaxRewardedAdUnitId", k.MaxRewardedAdUnitId);
  read("MaxBannerAdUnitId", k.MaxBannerAdUnitId);
  read("AdjustAppToken", k.AdjustAppToken);
  read("AdjustEngagementEventToken", k.AdjustEngagementEventToken);
  read("AdjustGenericEventToken", k.AdjustGenericEventToken);
  read("AdjustLevelEndEventToken", k.AdjustLevelEndEventToken);
  read("AdjustLevelLoopEventToken", k.AdjustLevelLoopEventToken);
  read("AdjustLevelStartEventToken", k.AdjustLevelStartEventToken);
  read("AdjustPurchaseEventToken", k.AdjustPurchaseEventToken);
  read("AdjustSessionStartEventToken", k.AdjustSessionStartEventToken);
  return k;
}

AdKeys AdKeys::Instantiate() {
  std::string text;
  std::string source;
  std::ifstream in(DataDirectory::Path() / kFileName);
  // A file that opens wins even when it is empty or malformed; the resource is then not tried.
  if (in) {
    text.assign(std::istreambuf_iterator<char>(in), {});
    source = kFileName;
  } else if (!Resources::Resolve("Velbo/AdKeys", {".json"}).empty()) {
    if (auto t = Resources::LoadText("Velbo/AdKeys")) text = *t, source = "Velbo/AdKeys";
  }
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check catches.
  Json j = Json::parse(text, nullptr, false);
  if (text.empty() || j.is_discarded()) {
    Log::Error("AdKeys の派生クラスが見当たりません。");
    return AdKeys{};
  }
  return FromJson(j);
}

}  // namespace Velbo::HyperCasual
