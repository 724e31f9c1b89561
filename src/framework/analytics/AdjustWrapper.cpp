/*
 * Turns game and analytics calls into timestamped JSON lines, which reach the output file only
 * through Write. ManualStart stores the keys and creates the device id, which later token events
 * and generic events read. ManualUpdate drives two timers: one for the repeating engagement event,
 * one for the single attribution report. Fixed moments such as a level start go through
 * SendTokenEvent, while forwarded analytics go through SendGenericEvent, which puts their name and
 * parameters in the callback object.
 */
#include "framework/analytics/AdjustWrapper.h"

#include <cstdio>
#include <random>

#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Velbo::HyperCasual {

namespace {
std::string ValueText(const Analytics::Param& p) {
  // Sized for the longest fixed notation: a double near its maximum has 309 digits before the
  // point, so with sign, point and 18 decimals it takes 329 characters.
  char buf[512];
  switch (p.ValueType) {
    case Analytics::ValueType::String: return p.StringValue;
    case Analytics::ValueType::Float: std::snprintf(buf, sizeof buf, "%.18f", p.FloatValue); return buf;
    case Analytics::ValueType::Int: return std::to_string(p.IntValue);
  }
  return "";
}

// A device advertising id in the usual 8-4-4-4-12 form, new for every run of the stand-in.
std::string MakeAdvertisingId() {
  std::random_device rd;
  char buf[40];
  // The 12-digit last group takes two draws, because one draw yields 32 bits, or eight hex digits.
  // The result is 36 characters plus the terminator.
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%04x%08x", rd(), rd() & 0xffff, rd() & 0xffff, rd() & 0xffff,
                rd() & 0xffff, rd());
  return buf;
}
}  // namespace

std::string AdjustWrapper::AttributionInfo::ToString() const {
  char cost[64];
  // A missing cost prints as 0, so this text can't tell it from a real zero.
  std::snprintf(cost, sizeof cost, "%g", CostAmount.value_or(0));
  std::string s = "[AttributeionInfo]\n";
  for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"AdId", AdId}, {"Network", Network}, {"AdGroup", AdGroup}, {"Campaign", Campaign},
           {"Creative", Creative}, {"ClickLabel", ClickLabel}, {"TrackerName", TrackerName},
           {"TrackerToken", TrackerToken}, {"CostType", CostType}, {"CostAmount", cost},
           {"CostCurrency", CostCurrency}, {"FbInstallReferrer", FbInstallReferrer}})
    s += std::string("\t") + name + ": " + value + "\n";
  return s;
}

AdjustWrapper::AdjustWrapper(std::filesystem::path file) {
  if (file.empty()) file = DataDirectory::Path() / kFileName;
  out = std::make_unique<JsonLinesFile>(std::move(file));
}

void AdjustWrapper::Write(Json line) {
  Json j{{"t", Time::UnscaledTime()}};
  // Merged after the timestamp, so a "t" key inside line would replace the time set above.
  j.update(line);
  out->Append(j);
}

void AdjustWrapper::ManualStart() { ManualStart(AdKeys::Instantiate()); }

void AdjustWrapper::ManualStart(AdKeys keys) {
  adKeys = std::move(keys);
  adid = MakeAdvertisingId();
  started = true;
  // The app token is configuration, not something for a log: only whether one is set is written.
  Write({{"kind", "start"}, {"app_token_set", AdKeys::IsSet(adKeys.AdjustAppToken)}, {"environment", "production"},
         {"cost_data", true}});
  SendTokenEvent(adKeys.AdjustSessionStartEventToken);
}

void AdjustWrapper::ManualUpdate(float deltaTime) {
  time += deltaTime;
  // At most one event goes out per call, and subtracting the interval keeps the remainder. With an
  // interval of 30, a first step of 70 sends one event and leaves 40; the next update sends
  // another and leaves a little over 10.
  if (time >= engagementEventInterval) {
    SendTokenEvent(adKeys.AdjustEngagementEventToken);
    time -= engagementEventInterval;
  }
  // This delay counts only after ManualStart, unlike the engagement timer above, and the flag
  // limits the report to one per object.
  if (started && !attributionReported) {
    sinceStart += deltaTime;
    if (sinceStart >= attributionDelay) {
      attributionReported = true;
      AttributionInfo organic;
      organic.AdId = adid;
      organic.Network = "Organic";
      organic.TrackerName = "Organic";
      OnAttributionChanged(organic);
    }
  }
}

void AdjustWrapper::OnAttributionChanged(AttributionInfo info) {
  attribution = std::move(info);
  Log::Info(attribution->ToString());
}

void AdjustWrapper::SendTokenEvent(const AdKeys::Key& token) {
  // An unset token drops the event without writing a line; SendGenericEvent instead writes null
  // for a missing token.
  if (!AdKeys::IsSet(token)) return;
  Write({{"kind", "event"}, {"token", *token}, {"callback", Json::object()}});
}

void AdjustWrapper::SendGenericEvent(const std::string& eventName, const Pairs& callbackParameters) {
  Json callback{{"event_name", eventName}, {"adid", adid}};
  // Later entries win: a repeated key keeps its last value, and a parameter named event_name or
  // adid replaces the one set above.
  for (const auto& [k, v] : callbackParameters) callback[k] = v;
  const auto& token = adKeys.AdjustGenericEventToken;
  Write({{"kind", "event"}, {"token", token ? Json(*token) : Json()}, {"callback", callback}});
}

void AdjustWrapper::SendEvent(const Analytics::Event& event) {
  Pairs parameters;
  for (const auto& p : event.Parameters) {
    std::string key = p.Key();
    // A parameter with an empty key is dropped. Values travel as text, so a float of 0.5 becomes
    // 0.500000000000000000.
    if (!key.empty()) parameters.emplace_back(key, ValueText(p));
  }
  SendGenericEvent(event.Name(), parameters);
}

void AdjustWrapper::SendUserProperty(const Analytics::UserProperty& userProperty) {
  SendGenericEvent("user_properties", userProperty.Pairs);
}

void AdjustWrapper::SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                                        const std::string& placement) {
  Write({{"kind", "ad_revenue"}, {"source", "standin_mediation"}, {"revenue", revenue}, {"currency", "USD"},
         {"network", networkName}, {"ad_unit", adUnitId}, {"placement", placement}});
}

void AdjustWrapper::OnLevelStart() { SendTokenEvent(adKeys.AdjustLevelStartEventToken); }

void AdjustWrapper::OnLevelEnd(bool justLooped) {
  SendTokenEvent(adKeys.AdjustLevelEndEventToken);
  // The loop event follows the level-end event and doesn't replace it.
  if (justLooped) SendTokenEvent(adKeys.AdjustLevelLoopEventToken);
}

void AdjustWrapper::OnMaxSdkInitialized() { Write({{"kind", "att_status_check"}}); }

void AdjustWrapper::CheckNewAttStatus() {
  Log::Info("AdjustWrapper.CheckNewAttStatus");
  Write({{"kind", "att_status_check"}});
}

}  // namespace Velbo::HyperCasual
