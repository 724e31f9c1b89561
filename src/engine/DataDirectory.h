#pragma once
// The folder of the player's files (preferences, analytics log, the log file): the one given with
// --data-dir, else $XDG_DATA_HOME/tensewalk, else ~/.local/share/tensewalk.
#include <filesystem>

class DataDirectory {
 public:
  // Overrides the folder (the --data-dir option, tests); an empty path restores the default.
  static void Set(const std::filesystem::path& folder);
  // The folder, created on first use; a folder that cannot be created is logged once and
  // returned anyway, so that saving fails with its own message instead of here.
  static const std::filesystem::path& Path();
  // The default folder from the environment, without creating it.
  static std::filesystem::path Default();
};
