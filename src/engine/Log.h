#pragma once
// The engine's log: levels, listeners (the system service forwards errors), stderr output.
#include <exception>
#include <functional>
#include <string>
#include <vector>

enum class LogType { Info, Warning, Error, Exception };

class Log {
 public:
  using Listener = std::function<void(LogType type, const std::string& message)>;

  static void Info(const std::string& message) { Write(LogType::Info, message); }
  static void Warning(const std::string& message) { Write(LogType::Warning, message); }
  static void Error(const std::string& message) { Write(LogType::Error, message); }
  // Logs an exception caught at a callback boundary; the message is the exception's what().
  static void Exception(const std::exception& e) { Write(LogType::Exception, e.what()); }
  static void Exception(const std::string& message) { Write(LogType::Exception, message); }
  static void Write(LogType type, const std::string& message);

  // Listeners are called in the order added, for every entry; returns a handle for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int handle);

  // Entries below this level are not printed to stderr (listeners still get them).
  static void SetPrintLevel(LogType minimum);
  static const char* TypeName(LogType type);
};

// Collects log entries while it lives; used by tests and tools.
class LogCapture {
 public:
  struct Entry {
    LogType type;
    std::string message;
  };
  explicit LogCapture(bool silence = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Entry>& Entries() const { return entries; }
  bool Contains(const std::string& text, LogType type) const;
  bool Contains(const std::string& text) const;
  int Count(LogType type) const;
  void Clear() { entries.clear(); }

 private:
  std::vector<Entry> entries;
  int handle;
  bool silenced;
};
