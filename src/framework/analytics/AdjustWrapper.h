#pragma once
// The install-attribution back end. Its SDK is a local stand-in that writes every token event,
// forwarded analytics event, user property and revenue report as a JSON line to
// "attribution.jsonl" in the data folder, and reports an organic install's attribution
// `attributionDelay` seconds after start.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/JsonLinesFile.h"
#include "framework/ads/AdKeys.h"
#include "framework/analytics/Analytics.h"

namespace Velbo::HyperCasual {

class AdjustWrapper {
 public:
  struct AttributionInfo {
    std::string AdId, Network, AdGroup, Campaign, Creative, ClickLabel, TrackerName, TrackerToken, CostType;
    std::optional<double> CostAmount;
    std::string CostCurrency, FbInstallReferrer;
    // "[AttributeionInfo]\n" and one "\tName: value\n" line per field.
    std::string ToString() const;
  };

  float engagementEventInterval = 30;
  float attributionDelay = 1;

  explicit AdjustWrapper(std::filesystem::path file = {});
  void ManualStart();
  void ManualStart(AdKeys keys);
  void ManualUpdate(float deltaTime);

  void SendEvent(const Analytics::Event& event);
  void SendUserProperty(const Analytics::UserProperty& userProperty);
  void SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                           const std::string& placement);
  void OnLevelStart();
  void OnLevelEnd(bool justLooped);
  void OnMaxSdkInitialized();
  void CheckNewAttStatus();
  // Called when the SDK reports a new attribution.
  void OnAttributionChanged(AttributionInfo info);
  const std::optional<AttributionInfo>& Attribution() const { return attribution; }
  const std::string& AdvertisingId() const { return adid; }
  static constexpr const char* kFileName = "attribution.jsonl";

 private:
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  void SendTokenEvent(const AdKeys::Key& token);
  void SendGenericEvent(const std::string& eventName, const Pairs& callbackParameters);
  void Write(Json line);

  AdKeys adKeys;
  std::optional<AttributionInfo> attribution;
  std::string adid;
  float time = 0;
  float sinceStart = 0;
  bool started = false;
  bool attributionReported = false;
  std::unique_ptr<JsonLinesFile> out;
};

}  // namespace Velbo::HyperCasual
