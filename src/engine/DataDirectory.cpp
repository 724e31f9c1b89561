/*
 * Keeps the chosen folder and the resolved one in shared state: Set records a choice, and Path
 * resolves and creates the folder when next asked.
 */
#include "engine/DataDirectory.h"

#include <cstdlib>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
struct DataDirectoryState {
  fs::path chosen;
  fs::path resolved;
};
DataDirectoryState& State() {
  static DataDirectoryState s;
  return s;
}
}  // namespace

void DataDirectory::Set(const fs::path& folder) {
  State().chosen = folder;
  // An empty resolved path makes the next Path call start over.
  State().resolved.clear();
}

fs::path DataDirectory::Default() {
  // XDG requires an absolute path; a relative one is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "tensewalk";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/tensewalk";
  return fs::current_path() / "tensewalk-data";
}

// The reference points into the shared state, so a later Set empties what it refers to.
const fs::path& DataDirectory::Path() {
  auto& s = State();
  if (s.resolved.empty()) {
    s.resolved = s.chosen.empty() ? Default() : s.chosen;
    std::error_code ec;
    fs::create_directories(s.resolved, ec);
    if (ec) Log::Error("Cannot create the data folder " + s.resolved.string() + ": " + ec.message());
  }
  return s.resolved;
}
