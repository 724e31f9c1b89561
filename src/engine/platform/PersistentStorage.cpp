#include "engine/platform/PersistentStorage.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "engine/Log.h"
#include "engine/Preferences.h"

namespace {
std::function<void()> whenOpened;
}  // namespace

// Called from the page once the stored files are back in the folder (ok = 0 when they are not).
extern "C" EMSCRIPTEN_KEEPALIVE void PersistentStorageOpened(int ok) {
  if (!ok) Log::Warning("Storage: the browser's storage cannot be used; progress lasts until the page closes.");
  auto ready = std::move(whenOpened);
  whenOpened = nullptr;
  if (ready) ready();
}

// A page being hidden (another app or tab, the screen locked) may never come back: like the
// desktop game at exit, it saves the preferences changed since their last save, and writes the
// folder through, for the files appended to rather than saved as well (log, analytics).
extern "C" EMSCRIPTEN_KEEPALIVE void PersistentStoragePageHidden() {
  Preferences::SaveShared();
  PersistentStorage::Flush();
}

// The folder becomes an IndexedDB-backed file system, read back before the game starts.
EM_JS(void, MountStoredFolder, (const char* folder), {
  var path = UTF8ToString(folder);
  var storage = Module.persistentStorage = { busy: false, again: false };
  storage.flush = function() {
    if (storage.busy) { storage.again = true; return; }
    storage.busy = true;
    FS.syncfs(false, function(error) {
      if (error) err('Storage: writing to IndexedDB failed: ' + error);
      storage.busy = false;
      if (storage.again) { storage.again = false; storage.flush(); }
    });
  };
  try {
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    err('Storage: ' + path + ' cannot be mounted: ' + e);
    storage.flush = function() {};
    _PersistentStorageOpened(0);
    return;
  }
  FS.syncfs(true, function(error) {
    if (error) err('Storage: reading from IndexedDB failed: ' + error);
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') _PersistentStoragePageHidden();
    });
    window.addEventListener('pagehide', function() { _PersistentStoragePageHidden(); });
    _PersistentStorageOpened(error ? 0 : 1);
  });
});

EM_JS(void, FlushStoredFolder, (), {
  if (Module.persistentStorage) Module.persistentStorage.flush();
});

EM_JS(int, StoredFolderFlushing, (), {
  return Module.persistentStorage && Module.persistentStorage.busy ? 1 : 0;
});

void PersistentStorage::Open(const std::filesystem::path& folder, std::function<void()> ready) {
  whenOpened = std::move(ready);
  MountStoredFolder(folder.c_str());
}

void PersistentStorage::Flush() { FlushStoredFolder(); }
bool PersistentStorage::Flushing() { return StoredFolderFlushing() != 0; }
#else
void PersistentStorage::Open(const std::filesystem::path&, std::function<void()> ready) { ready(); }
void PersistentStorage::Flush() {}
bool PersistentStorage::Flushing() { return false; }
#endif
