/*
 * Keeps one process-wide list of callbacks under increasing integer handles and runs them in the
 * order they were added.
 */
#include "engine/platform/LowMemory.h"

#include <utility>
#include <vector>

namespace {
struct Entry {
  int handle;
  LowMemory::Listener listener;
};
std::vector<Entry>& Listeners() {
  static std::vector<Entry> listeners;
  return listeners;
}
int nextHandle = 1;
}  // namespace

int LowMemory::AddListener(Listener listener) {
  Listeners().push_back({nextHandle, std::move(listener)});
  return nextHandle++;
}

void LowMemory::RemoveListener(int handle) {
  auto& l = Listeners();
  std::erase_if(l, [handle](const Entry& e) { return e.handle == handle; });
}

void LowMemory::Notify() {
  // Looping over a copy lets a listener add or remove entries while it runs; one removed during
  // the round is still called this once.
  auto copy = Listeners();
  for (auto& e : copy) e.listener();
}
