#pragma once
// An append-only file of JSON lines (the stand-in SDKs' event logs). Every line reaches the
// file with a single write(2), so a process killed at any moment leaves only whole lines; when
// the file passes its size limit it is renamed to "<name>.1" (replacing an older one) and a new
// file is begun.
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
  void Close();

  std::filesystem::path path;
  std::uintmax_t sizeLimit;
  std::uintmax_t size = 0;
  int fd = -1;
  bool failureLogged = false;
};
