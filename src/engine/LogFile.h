#pragma once
// Writes every log entry to a file as one line with the wall-clock time (what a player sends with
// a bug report), rotated at a size limit into name.1.log (the newest old one) up to name.N.log.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/Log.h"

class LogFile {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 1024 * 1024;
  static constexpr int kDefaultKeptFiles = 3;

  // Opens folder/baseName.log for appending and starts receiving the log's entries. A file that
  // cannot be opened is reported on stderr, and the game goes on without it. Each line is handed
  // to the system as it is written, so that a killed process leaves only complete lines.
  LogFile(const std::filesystem::path& folder, const std::string& baseName,
          std::uintmax_t maxBytes = kDefaultMaxBytes, int keptFiles = kDefaultKeptFiles);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool IsOpen() const { return file != nullptr; }
  // Index 0 is the file being written; 1 to keptFiles are the older ones, newest first.
  std::filesystem::path PathOf(int index) const;

 private:
  void Append(LogType type, const std::string& message);
  void WriteLine(const std::string& line);
  bool Open();
  void Close();
  void Rotate();

  std::filesystem::path folder;
  std::string baseName;
  std::uintmax_t maxBytes;
  int keptFiles;
  std::FILE* file = nullptr;
  std::uintmax_t size = 0;
  int handle = 0;
};
