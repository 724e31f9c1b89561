#pragma once
// The single front of analytics: callers queue events and the user property; the queue goes to
// the analytics back end (once it has finished starting) and to the attribution back end.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velbo::HyperCasual {

class AdjustWrapper;
class IFirebaseWrapper;

class Analytics {
 public:
  enum class EventType { AppOpen = 0, LevelStart = 1, LevelEnd = 2, Custom = 3 };
  enum class ParamType { LevelName = 0, Index = 1, Custom = 2 };
  enum class ValueType { Int = 0, Float = 1, String = 2 };

  struct Param {
    ParamType Type = ParamType::Custom;
    Analytics::ValueType ValueType = Analytics::ValueType::Int;
    std::string CustomName;
    int64_t IntValue = 0;
    double FloatValue = 0;
    std::string StringValue;

    Param(ParamType type, int64_t value) : Type(type), ValueType(Analytics::ValueType::Int), IntValue(value) {}
    Param(ParamType type, double value) : Type(type), ValueType(Analytics::ValueType::Float), FloatValue(value) {}
    Param(ParamType type, const std::string& value)
        : Type(type), ValueType(Analytics::ValueType::String), StringValue(Cut(value)) {}
    Param(std::string name, int64_t value) : Param(ParamType::Custom, value) { CustomName = std::move(name); }
    Param(std::string name, int value) : Param(std::move(name), (int64_t)value) {}
    Param(std::string name, double value) : Param(ParamType::Custom, value) { CustomName = std::move(name); }
    Param(std::string name, float value) : Param(std::move(name), (double)value) {}
    Param(std::string name, const std::string& value) : Param(ParamType::Custom, value) {
      CustomName = std::move(name);
    }
    Param(std::string name, const char* value) : Param(std::move(name), std::string(value ? value : "")) {}
    // The key an outside service sees: the custom name, or the predefined type's name.
    std::string Key() const;
    // Texts are limited to 99 UTF-16 units; a longer one keeps its first 99.
    static std::string Cut(const std::string& text);
  };

  struct Event {
    EventType Type = EventType::Custom;
    std::string CustomName;
    std::vector<Param> Parameters;
    // "app_open", "level_start", "level_end" or the custom name.
    std::string Name() const;
  };

  struct UserProperty {
    std::vector<std::pair<std::string, std::string>> Pairs;
  };

  explicit Analytics(AdjustWrapper* adjust);
  void SetFirebase(IFirebaseWrapper* firebase_) { firebase = firebase_; TrySend(); }
  IFirebaseWrapper* Firebase() const { return firebase; }
  AdjustWrapper* Adjust() const { return adjust; }

  // Queues "vb_first_open" (on a first open) and "vb_session_start", each with the version text.
  void Initialize(bool firstOpen, const std::string& version);
  void AddEvent(EventType type, std::vector<Param> parameters = {});
  void AddEvent(const std::string& name, std::vector<Param> parameters = {});
  void AddErrorEvent(const std::string& message);
  void AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                       const std::string& adUnitId, const std::string& maxPlacement);
  void SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs);
  void ManualUpdate() { TrySend(); }
  size_t QueuedCount() const { return eventQueue.size(); }

 private:
  void Enqueue(Event event);
  void TrySend();

  std::deque<Event> eventQueue;
  std::optional<UserProperty> userProperty;
  bool userPropertySent = false;
  AdjustWrapper* adjust;
  IFirebaseWrapper* firebase = nullptr;
};

}  // namespace Velbo::HyperCasual
