#pragma once
// Keeps the data folder between sessions where the file system itself forgets it. In the browser
// the folder lives in memory and is mirrored into the page's IndexedDB: read back before the game
// starts and written through after every save. On the desktop the disk keeps it already.
#include <filesystem>
#include <functional>

class PersistentStorage {
 public:
  // Makes `folder` persistent, fills it with what was stored, then calls `ready`. In the browser
  // `ready` runs later, once the stored files are back (after a logged failure too: the game then
  // plays with files that last as long as the page); on the desktop before Open returns.
  static void Open(const std::filesystem::path& folder, std::function<void()> ready);
  // Writes the folder's changes through to the stored copy. In the browser asynchronously: a
  // flush asked for while one is under way runs once more after it, so that no change is missed.
  static void Flush();
  // True while a flush is under way (always false on the desktop).
  static bool Flushing();
};
