#include "engine/LogFile.h"

#include <chrono>
#include <ctime>

namespace fs = std::filesystem;

namespace {
// The buffer holds a whole line, so that a line is handed to the system in one write and a kill
// cannot cut it; a longer line (a mesh dump) takes more writes.
constexpr size_t kLineBuffer = 64 * 1024;

// UTC with milliseconds, e.g. "2026-12-25T20:41:06.123Z".
std::string Timestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", (int)ms);
  return text;
}
}  // namespace

LogFile::LogFile(const fs::path& folder, const std::string& baseName, std::uintmax_t maxBytes, int keptFiles)
    : folder(folder), baseName(baseName), maxBytes(maxBytes), keptFiles(keptFiles < 0 ? 0 : keptFiles) {
  if (!Open()) return;
  WriteLine(Timestamp() + " ---- started ----\n");
  handle = Log::AddListener([this](LogType type, const std::string& message) { Append(type, message); });
}

LogFile::~LogFile() {
  if (handle) Log::RemoveListener(handle);
  Close();
}

fs::path LogFile::PathOf(int index) const {
  return folder / (index == 0 ? baseName + ".log" : baseName + "." + std::to_string(index) + ".log");
}

bool LogFile::Open() {
  fs::path path = PathOf(0);
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::uintmax_t existing = fs::file_size(path, ec);
  size = ec ? 0 : existing;
  file = std::fopen(path.c_str(), "a");
  if (!file) {
    // Not through the log: this object is (about to be) one of its listeners.
    std::fprintf(stderr, "[warning] Cannot open the log file %s\n", path.c_str());
    return false;
  }
  std::setvbuf(file, nullptr, _IOFBF, kLineBuffer);
  return true;
}

void LogFile::Close() {
  if (file) std::fclose(file);
  file = nullptr;
}

void LogFile::Append(LogType type, const std::string& message) {
  WriteLine(Timestamp() + " [" + Log::TypeName(type) + "] " + message + "\n");
}

void LogFile::WriteLine(const std::string& line) {
  if (!file) return;
  // A line never straddles two files; one longer than the limit fills a file of its own.
  if (size > 0 && size + line.size() > maxBytes) {
    Rotate();
    if (!file) return;
  }
  bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  ok = std::fflush(file) == 0 && ok;
  if (!ok) {
    // A full disk or a removed folder: stop here rather than report every line again.
    std::fprintf(stderr, "[warning] Cannot write the log file %s; it is closed\n", PathOf(0).c_str());
    Close();
    return;
  }
  size += line.size();
}

void LogFile::Rotate() {
  Close();
  std::error_code ec;
  if (keptFiles == 0) {
    fs::remove(PathOf(0), ec);
  } else {
    fs::remove(PathOf(keptFiles), ec);
    for (int i = keptFiles - 1; i >= 0; --i) fs::rename(PathOf(i), PathOf(i + 1), ec);
  }
  Open();
}
