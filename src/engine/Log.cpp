/*
 * Sends each entry to stderr and then to the registered listeners, all through Write and one
 * shared state. LogCapture is itself a listener: it registers on construction, collects entries,
 * and can hold back printing while it lives.
 */
#include "engine/Log.h"

#include <cstdio>
#include <map>

namespace {
struct LogState {
  std::map<int, Log::Listener> listeners;
  int nextHandle = 1;
  LogType printLevel = LogType::Info;
  int silenceDepth = 0;
  int dispatching = 0;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

const char* Log::TypeName(LogType type) {
  switch (type) {
    case LogType::Info: return "info";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
    case LogType::Exception: return "exception";
  }
  return "?";
}

void Log::Write(LogType type, const std::string& message) {
  LogState& s = State();
  // Silence and the print level affect stderr only; the listeners below are called either way.
  if (s.silenceDepth == 0 && (int)type >= (int)s.printLevel) {
    std::fprintf(stderr, "[%s] %s\n", TypeName(type), message.c_str());
  }
  // A listener that logs must not recurse without bound.
  if (s.dispatching > 4) return;
  // Counts nested calls: five levels reach the listeners, and a sixth is printed at most.
  ++s.dispatching;
  // Iterating over a copy lets a listener add or remove listeners during the call without
  // invalidating the loop.
  auto copy = s.listeners;
  for (auto& [h, l] : copy) {
    try {
      l(type, message);
    } catch (...) {
      // A faulty listener must not take the log down.
    }
  }
  --s.dispatching;
}

int Log::AddListener(Listener listener) {
  LogState& s = State();
  int h = s.nextHandle++;
  s.listeners[h] = std::move(listener);
  return h;
}

void Log::RemoveListener(int handle) { State().listeners.erase(handle); }

void Log::SetPrintLevel(LogType minimum) { State().printLevel = minimum; }

LogCapture::LogCapture(bool silence) : silenced(silence) {
  // A counter rather than a flag, so with nested captures printing resumes only when the last
  // silencing one ends.
  if (silenced) ++State().silenceDepth;
  handle = Log::AddListener([this](LogType t, const std::string& m) { entries.push_back({t, m}); });
}

LogCapture::~LogCapture() {
  // The listener holds this object's address, so it must be removed before the object goes.
  Log::RemoveListener(handle);
  if (silenced) --State().silenceDepth;
}

bool LogCapture::Contains(const std::string& text, LogType type) const {
  for (auto& e : entries)
    if (e.type == type && e.message.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(const std::string& text) const {
  for (auto& e : entries)
    if (e.message.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogType type) const {
  int n = 0;
  for (auto& e : entries)
    if (e.type == type) ++n;
  return n;
}
