#pragma once
// Base of a game's list of A/B tests: collects the entries by prefix, picks the active entry of
// each slot for the system service to draw, and leaves reading the assigned values to the game.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "framework/SystemService.h"

namespace Velbo::HyperCasual {

class AbTestsBase {
 public:
  using AbTestEntry = SystemService::AbTestEntry;

  virtual ~AbTestsBase() = default;

  // Reads the assigned values into the game's properties.
  virtual void FetchAssigned(const SystemService& systemService) = 0;
  // Collects the entries and returns the active one of each slot (an empty place for a slot without).
  SystemService::AbTestEntries CreateEntries();
  // The entry added under prefix, or none.
  const AbTestEntry* Entry(const std::string& prefix) const;
  // Every entry in the order added.
  const std::vector<AbTestEntry>& Entries() const { return entries; }

  // Chooses one entry per slot: a real test (two or more values) wins over settings (one value).
  static SystemService::AbTestEntries ExtractActiveEntries(const std::vector<AbTestEntry>& entries);

 protected:
  virtual void OnCreateEntries() = 0;

  // Adds an entry whose slot is the value of T's member named prefix. T is an enumeration for which
  // AbTestSlotNames(T{}) (found by argument-dependent lookup) lists its members' names and values.
  template <class T>
  void Set(const std::string& prefix, std::vector<std::string> values) {
    for (const auto& [name, value] : AbTestSlotNames(T{})) {
      if (prefix == name) {
        Add(AbTestEntry{(int)value, prefix, std::move(values)});
        return;
      }
    }
    Log::Exception("AbTestsBase.Set: no slot named " + prefix);
  }

 private:
  void Add(AbTestEntry entry);

  std::vector<AbTestEntry> entries;
};

}  // namespace Velbo::HyperCasual
