/*
 * Records touching pairs in a vector that fixes their order, with a table of indices beside it for
 * lookup by pair. Callers try Find first and call Add only when it returns null; Add grows the
 * table through Rehash, and Clear empties both but keeps their room.
 */
#include "engine/physics/ContactReports.h"

#include <algorithm>
#include <cassert>

// Sorting the two addresses gives (x, y) and (y, x) the same hash. The final shift folds high bits
// into the low ones, which are all the mask keeps.
size_t ContactReports::Hash(const Collider* x, const Collider* y) {
  auto lo = (uint64_t)(uintptr_t)std::min(x, y);
  auto hi = (uint64_t)(uintptr_t)std::max(x, y);
  uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  return (size_t)(h ^ (h >> 29));
}

ContactReports::ContactReports() {
  reports.reserve(kReservedPairs);
  slots.assign(kReservedPairs * 2, -1);
}

ContactReports::Report* ContactReports::Find(const Collider* x, const Collider* y) {
  if (slots.empty()) return nullptr;
  size_t mask = slots.size() - 1;
  // Ends at a free slot, which exists because at most half are taken.
  for (size_t i = Hash(x, y) & mask;; i = (i + 1) & mask) {
    int r = slots[i];
    if (r < 0) return nullptr;
    if (reports[(size_t)r].Same(x, y)) return &reports[(size_t)r];
  }
}

void ContactReports::Add(const Report& report) {
  assert(report.a && report.b && !Find(report.a, report.b));
  // With 512 slots the 257th report grows the table to 1024. Growing before the push means Rehash
  // places only the older reports, so the new one is entered once.
  if ((reports.size() + 1) * 2 > slots.size()) Rehash(std::max<size_t>(64, slots.size() * 2));
  reports.push_back(report);
  size_t mask = slots.size() - 1;
  size_t i = Hash(report.a, report.b) & mask;
  while (slots[i] >= 0) i = (i + 1) & mask;
  slots[i] = (int)reports.size() - 1;
}

void ContactReports::Rehash(size_t slotCount) {
  slots.assign(slotCount, -1);
  size_t mask = slotCount - 1;
  for (size_t r = 0; r < reports.size(); ++r) {
    // A report nulled by Forget is never found again; it keeps its place in the order only.
    if (!reports[r].a || !reports[r].b) continue;
    size_t i = Hash(reports[r].a, reports[r].b) & mask;
    while (slots[i] >= 0) i = (i + 1) & mask;
    slots[i] = (int)r;
  }
}

void ContactReports::Clear() {
  reports.clear();
  std::fill(slots.begin(), slots.end(), -1);
}

void ContactReports::Forget(const Collider* c) {
  // The slots stay as they are: freeing one could cut the probe chain of another pair.
  for (auto& r : reports) {
    if (r.a == c) r.a = nullptr;
    if (r.b == c) r.b = nullptr;
  }
}
