#pragma once
// An append-only file of JSON lines (the stand-in SDKs' event logs), made to survive a kill at
// any moment. A kill can cut a write(2) short between two pages of the file, so every line of up
// to one page goes out in one write that starts a fresh page when it would otherwise cross one
// (the gap is filled with spaces, which JSON readers skip); a longer line that a kill cut short
// is removed when the file is next opened, before anything is appended to it. When the file
// passes its size limit it is renamed to "<name>.1" (replacing an older one) and a new one begun.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Serialization.h"

class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::filesystem::path path, std::uintmax_t sizeLimit = 4u << 20);
  ~JsonLinesFile();
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  // Appends one line; false (logged once) when the file cannot be written.
  bool Append(const Json& line);
  const std::filesystem::path& Path() const { return path; }

 private:
  bool Open();
  // Cuts a last line that lacks its line feed (a write cut short by a kill).
  void DropTornTail();
  void Close();

  std::filesystem::path path;
  std::uintmax_t sizeLimit;
  std::uintmax_t size = 0;
  static constexpr std::uintmax_t kPage = 4096;
  int fd = -1;
  bool failureLogged = false;
};
