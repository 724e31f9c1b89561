/*
 * Collects a game's A/B test entries and reduces them to one per slot. CreateEntries empties the
 * list, lets the subclass refill it through OnCreateEntries, and returns what ExtractActiveEntries
 * picks, a list indexed by slot number.
 */
#include "framework/AbTestsBase.h"

#include <algorithm>

namespace Velbo::HyperCasual {

SystemService::AbTestEntries AbTestsBase::CreateEntries() {
  entries.clear();
  OnCreateEntries();
  return ExtractActiveEntries(entries);
}

const AbTestsBase::AbTestEntry* AbTestsBase::Entry(const std::string& prefix) const {
  for (const AbTestEntry& e : entries)
    if (e.prefix == prefix) return &e;
  return nullptr;
}

void AbTestsBase::Add(AbTestEntry entry) {
  if (Entry(entry.prefix)) {
    Log::Exception("AbTestsBase.Set: " + entry.prefix + " is added twice");
    return;
  }
  entries.push_back(std::move(entry));
}

SystemService::AbTestEntries AbTestsBase::ExtractActiveEntries(const std::vector<AbTestEntry>& entries) {
  int maxIndex = -1;
  for (const AbTestEntry& e : entries) maxIndex = std::max(maxIndex, e.index);
  if (maxIndex >= 100) {
    Log::Error("AB Test index over 100. BUG!");
    maxIndex = -1;
  }
  // A highest index of 4 gives 5 places, unused ones staying empty; no entries, or an index of 100
  // or more, gives an empty list.
  SystemService::AbTestEntries active(maxIndex + 1);
  for (const AbTestEntry& e : entries) {
    if (e.index < 0 || e.index > maxIndex) continue;
    auto& place = active[e.index];
    // An empty place or one holding settings is overwritten, so the later of two settings wins; of
    // two tests the first stays and the clash is logged.
    if (!place || place->values.size() < 2) {
      place = e;
    } else if (e.values.size() >= 2) {
      Log::Error("AB Test Index Duplication: " + std::to_string(e.index) + ": " + place->prefix + " and " +
                 e.prefix + " values:" + std::to_string(e.values.size()));
    }
  }
  std::string list = "[Active AB Tests]";
  for (size_t i = 0; i < active.size(); ++i)
    list += "\n" + std::to_string(i) + "\t" + (active[i] ? active[i]->prefix : std::string());
  Log::Info(list);
  return active;
}

}  // namespace Velbo::HyperCasual
