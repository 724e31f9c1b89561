#pragma once
// File-system times that the standard library does not offer.
#include <cstdint>
#include <filesystem>
#include <optional>

class FileTimes {
 public:
  // Creation time of a directory in whole seconds since 1970 (UTC); none when it does not exist or
  // is no directory. File systems without a birth time report the last change instead.
  static std::optional<int64_t> DirectoryCreationSeconds(const std::filesystem::path& dir);
};
