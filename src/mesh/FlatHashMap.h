#pragma once
// Open-addressing hash map with linear probing, for the geometry code's many small lookups.
// Iteration follows slot order; erasing shifts later entries back, so no tombstones build up.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class K, class V, class Hash, class Eq = std::equal_to<K>>
class FlatHashMap {
 public:
  V* Find(const K& key) {
    if (count == 0) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (!s.used) return nullptr;
      if (Eq{}(s.key, key)) return &s.value;
    }
  }
  const V* Find(const K& key) const { return const_cast<FlatHashMap*>(this)->Find(key); }
  bool Contains(const K& key) const { return Find(key) != nullptr; }

  // Inserts when absent; returns the stored value and whether it was inserted.
  std::pair<V*, bool> TryEmplace(const K& key, const V& value) {
    if ((count + 1) * 2 > slots.size()) Rehash(slots.empty() ? 16 : slots.size() * 2);
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (!s.used) {
        s.used = true;
        s.key = key;
        s.value = value;
        ++count;
        return {&s.value, true};
      }
      if (Eq{}(s.key, key)) return {&s.value, false};
    }
  }
  // Inserts or overwrites.
  void Set(const K& key, const V& value) {
    auto [v, inserted] = TryEmplace(key, value);
    if (!inserted) *v = value;
  }

  bool Erase(const K& key) {
    if (count == 0) return false;
    size_t i = Home(key);
    for (;; i = (i + 1) & mask) {
      if (!slots[i].used) return false;
      if (Eq{}(slots[i].key, key)) break;
    }
    // Backward-shift deletion: move every later entry of the probe run whose home lies at or
    // before the hole into it.
    size_t hole = i;
    for (size_t j = (hole + 1) & mask; slots[j].used; j = (j + 1) & mask) {
      size_t home = Home(slots[j].key);
      bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (!between) {
        slots[hole] = std::move(slots[j]);
        hole = j;
      }
    }
    slots[hole].used = false;
    --count;
    return true;
  }

  void Clear() {
    for (auto& s : slots) s.used = false;
    count = 0;
  }
  void Reserve(size_t n) {
    size_t want = 16;
    while (want < n * 2) want *= 2;
    if (want > slots.size()) Rehash(want);
  }
  size_t Size() const { return count; }
  bool Empty() const { return count == 0; }

  template <class F>
  void ForEach(F&& f) const {
    for (const auto& s : slots)
      if (s.used) f(s.key, s.value);
  }

 private:
  struct Slot {
    K key{};
    V value{};
    bool used = false;
  };
  size_t Home(const K& key) const {
    // Fibonacci scrambling spreads hashes whose low bits are weak.
    uint64_t h = (uint64_t)Hash{}(key) * 0x9E3779B97F4A7C15ull;
    return (size_t)(h >> 32) & mask;
  }
  void Rehash(size_t n) {
    std::vector<Slot> old = std::move(slots);
    slots.assign(n, Slot{});
    mask = n - 1;
    count = 0;
    for (auto& s : old)
      if (s.used) TryEmplace(s.key, s.value);
  }

  std::vector<Slot> slots;
  size_t mask = 0;
  size_t count = 0;
};
