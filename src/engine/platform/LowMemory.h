#pragma once
// The operating system's low-memory notice, passed on to whoever listens (the system service).
#include <functional>

class LowMemory {
 public:
  using Listener = std::function<void()>;
  static int AddListener(Listener listener);
  static void RemoveListener(int handle);
  // Called by the event loop on SDL_APP_LOWMEMORY.
  static void Notify();
};
