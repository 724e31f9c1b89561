/*
 * Records analytics events and user properties as JSON lines, behind a simulated startup. The
 * constructor notes the current frame, and polling Initializing in a later frame completes the
 * startup and makes Ready true. The send methods don't check readiness themselves;
 * Analytics::TrySend does that before calling them.
 */
#include "framework/analytics/FirebaseWrapper.h"

#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Velbo::HyperCasual {

namespace {
Json ParamJson(const Analytics::Param& p) {
  Json j{{"key", p.Key()}};
  switch (p.ValueType) {
    case Analytics::ValueType::Int: j["type"] = "int", j["value"] = p.IntValue; break;
    case Analytics::ValueType::Float: j["type"] = "float", j["value"] = p.FloatValue; break;
    case Analytics::ValueType::String: j["type"] = "string", j["value"] = p.StringValue; break;
  }
  return j;
}
}  // namespace

FirebaseWrapper::FirebaseWrapper(bool isDummy, std::filesystem::path file)
    : initializing(!isDummy), startFrame(Time::FrameCount()), startTime(Time::RealtimeSinceStartup()) {
  if (file.empty()) file = DataDirectory::Path() / kFileName;
  out = std::make_unique<JsonLinesFile>(std::move(file));
  if (isDummy) Log::Info("FirebaseWrapper: dummy mode");
}

bool FirebaseWrapper::Initializing() const {
  // The query itself advances the state, which is why the flags are mutable. Built in frame 10,
  // the object reports true throughout that frame and false from the first call in frame 11.
  if (initializing && Time::FrameCount() > startFrame) CompleteDependencyCheck();
  return initializing;
}

void FirebaseWrapper::CompleteDependencyCheck() const {
  initializing = false;
  ready = true;
  Log::Info("FirebaseWrapper: dependency check " + std::to_string(Time::RealtimeSinceStartup() - startTime) +
            " s: Available");
}

void FirebaseWrapper::SendEvent(const Analytics::Event& event) {
  Json params = Json::array();
  std::string text = "FirebaseWrapper.SendEvent: " + event.Name();
  for (const auto& p : event.Parameters) {
    params.push_back(ParamJson(p));
    text += " " + p.Key() + "=" + params.back()["value"].dump();
  }
  Log::Info(text);
  out->Append(Json{{"t", Time::UnscaledTime()}, {"kind", "event"}, {"event", event.Name()}, {"params", params}});
}

void FirebaseWrapper::SendUserProperty(const Analytics::UserProperty& userProperty) {
  Json pairs = Json::object();
  // A repeated property name keeps its last value, whereas the parameter array in SendEvent keeps
  // duplicates and order.
  for (const auto& [k, v] : userProperty.Pairs) pairs[k] = v;
  out->Append(Json{{"t", Time::UnscaledTime()}, {"kind", "user_property"}, {"properties", pairs}});
}

}  // namespace Velbo::HyperCasual
