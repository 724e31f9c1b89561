/*
 * Holds events and user properties back until the Firebase back end has finished starting, then
 * passes them to both back ends. The AddEvent overloads go through Enqueue, which calls TrySend at
 * once; SetUserProperty, SetFirebase and ManualUpdate call it too, so waiting data leaves on the
 * first such call after startup ends. Ad revenue also takes a direct path to the attribution back
 * end that skips the queue.
 */
#include "framework/analytics/Analytics.h"

#include "framework/analytics/AdjustWrapper.h"
#include "framework/analytics/IFirebaseWrapper.h"

namespace Velbo::HyperCasual {

std::string Analytics::Param::Cut(const std::string& text) {
  // Counted in UTF-16 units: a code point above U+FFFF (a four-byte sequence) takes two.
  constexpr int kMaxUnits = 99;
  int units = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = (unsigned char)text[i];
    // A byte that can't start a sequence counts as one byte and one unit, so malformed text still
    // moves the loop forward.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    int need = len == 4 ? 2 : 1;
    // Stops before a character that doesn't fit, so a pair is never split: of 50 four-byte
    // characters, 49 take 98 units and the next would make 100, leaving 196 bytes.
    if (units + need > kMaxUnits) break;
    units += need;
    i += len;
  }
  return text.substr(0, i);
}

std::string Analytics::Param::Key() const {
  switch (Type) {
    case ParamType::LevelName: return "level_name";
    case ParamType::Index: return "index";
    default: return CustomName;
  }
}

std::string Analytics::Event::Name() const {
  switch (Type) {
    case EventType::AppOpen: return "app_open";
    case EventType::LevelStart: return "level_start";
    case EventType::LevelEnd: return "level_end";
    case EventType::Custom: return CustomName;
  }
  return "";
}

Analytics::Analytics(AdjustWrapper* adjust_) : adjust(adjust_) {}

void Analytics::Initialize(bool firstOpen, const std::string& version) {
  if (firstOpen) AddEvent("vb_first_open", {Param("version", version)});
  AddEvent("vb_session_start", {Param("version", version)});
}

void Analytics::Enqueue(Event event) {
  if (event.Type != EventType::Custom) event.CustomName.clear();
  eventQueue.push_back(std::move(event));
  TrySend();
}

void Analytics::AddEvent(EventType type, std::vector<Param> parameters) {
  Enqueue(Event{type, "", std::move(parameters)});
}

void Analytics::AddEvent(const std::string& name, std::vector<Param> parameters) {
  Enqueue(Event{EventType::Custom, name, std::move(parameters)});
}

void Analytics::AddErrorEvent(const std::string& message) { AddEvent("vb_error", {Param("arg", message)}); }

void Analytics::AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                                const std::string& adUnitId, const std::string& maxPlacement) {
  AddEvent("vb_revenue", {Param("placement", userPlacement), Param("revenue", revenue)});
  // Written immediately, even while the event queued above is still waiting.
  if (adjust) adjust->SendMaxRevenueEvent(revenue, networkName, adUnitId, maxPlacement);
}

void Analytics::SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs) {
  userProperty = UserProperty{std::move(pairs)};
  TrySend();
}

void Analytics::TrySend() {
  // While this gate is closed, the attribution back end gets no queued data either.
  if (!firebase || firebase->Initializing()) return;
  // The user property goes out once; one stored after that is not sent again.
  if (userProperty && !userPropertySent) {
    if (firebase->Ready()) firebase->SendUserProperty(*userProperty);
    if (adjust) adjust->SendUserProperty(*userProperty);
    userPropertySent = true;
  }
  while (!eventQueue.empty()) {
    Event event = std::move(eventQueue.front());
    eventQueue.pop_front();
    // A back end that has finished starting but isn't ready is skipped; the event still leaves the
    // queue and reaches adjust.
    if (firebase->Ready()) firebase->SendEvent(event);
    if (adjust) adjust->SendEvent(event);
  }
}

}  // namespace Velbo::HyperCasual
