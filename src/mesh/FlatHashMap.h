#pragma once
// Open-addressing hash map with linear probing, for the geometry code's many small lookups.
// Iteration follows slot order; erasing shifts later entries back, so no tombstones build up.
// A byte per slot, apart from the entries, says whether the slot is used and holds seven bits of
// the key's hash: probing reads those dense bytes and compares a key only when its bits match.
// Every entry keeps its hash, so that erasing and growing never hash a key again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

template <class K, class V, class Hash, class Eq = std::equal_to<K>>
class FlatHashMap {
 public:
  V* Find(const K& key) {
    if (count == 0) return nullptr;
    const uint64_t h = Scrambled(key);
    const uint8_t tag = Tag(h);
    for (size_t i = Home(h);; i = (i + 1) & mask) {
      const uint8_t c = control[i];
      if (c == 0) return nullptr;
      if (c == tag && Eq{}(slots[i].key, key)) return &slots[i].value;
    }
  }
  const V* Find(const K& key) const { return const_cast<FlatHashMap*>(this)->Find(key); }
  bool Contains(const K& key) const { return Find(key) != nullptr; }

  // Inserts when absent; returns the stored value and whether it was inserted.
  std::pair<V*, bool> TryEmplace(const K& key, const V& value) {
    if ((count + 1) * 2 > slots.size()) Rehash(slots.empty() ? 16 : slots.size() * 2);
    const uint64_t h = Scrambled(key);
    const uint8_t tag = Tag(h);
    for (size_t i = Home(h);; i = (i + 1) & mask) {
      const uint8_t c = control[i];
      if (c == 0) {
        control[i] = tag;
        Slot& s = slots[i];
        s.value = value;
        s.key = key;
        s.hash = h;
        ++count;
        return {&s.value, true};
      }
      if (c == tag && Eq{}(slots[i].key, key)) return {&slots[i].value, false};
    }
  }
  // Inserts or overwrites.
  void Set(const K& key, const V& value) {
    auto [v, inserted] = TryEmplace(key, value);
    if (!inserted) *v = value;
  }

  bool Erase(const K& key) {
    if (count == 0) return false;
    const uint64_t h = Scrambled(key);
    const uint8_t tag = Tag(h);
    size_t i = Home(h);
    for (;; i = (i + 1) & mask) {
      if (control[i] == 0) return false;
      if (control[i] == tag && Eq{}(slots[i].key, key)) break;
    }
    EraseSlot(i);
    return true;
  }
  // Erases the entry whose value `value` is, as returned by Find or TryEmplace since the last
  // change of the map; the same as erasing its key, without looking the key up again.
  void EraseValue(V* value) {
    static_assert(std::is_standard_layout_v<Slot>, "the value is the first member of its slot");
    EraseSlot((size_t)(reinterpret_cast<Slot*>(value) - slots.data()));
  }

  void Clear() {
    if (!control.empty()) std::memset(control.data(), 0, control.size());
    count = 0;
  }
  // Empties the map for reuse: keeps the slots when they were at least a sixteenth full, so that a
  // map refilled to a similar size allocates nothing, and frees them otherwise, so that a map once
  // grown large does not make every later clearing walk all of them.
  void Recycle() {
    if (count * 16 >= slots.size()) {
      Clear();
    } else {
      slots = std::vector<Slot>();
      control = std::vector<uint8_t>();
      mask = 0;
      count = 0;
    }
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
    for (size_t i = 0; i < slots.size(); ++i)
      if (control[i] != 0) f(slots[i].key, slots[i].value);
  }

 private:
  struct Slot {
    V value{};
    K key{};
    uint64_t hash = 0;
  };
  void EraseSlot(size_t i) {
    // Backward-shift deletion: move every later entry of the probe run whose home lies at or
    // before the hole into it.
    size_t hole = i;
    for (size_t j = (hole + 1) & mask; control[j] != 0; j = (j + 1) & mask) {
      size_t home = Home(slots[j].hash);
      bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (!between) {
        slots[hole] = std::move(slots[j]);
        control[hole] = control[j];
        hole = j;
      }
    }
    control[hole] = 0;
    --count;
  }
  // Fibonacci scrambling spreads hashes whose low bits are weak.
  static uint64_t Scrambled(const K& key) { return (uint64_t)Hash{}(key) * 0x9E3779B97F4A7C15ull; }
  size_t Home(uint64_t h) const { return (size_t)(h >> 32) & mask; }
  // The top seven bits, which the home slot of any table below 2^25 slots does not use; the high
  // bit marks the slot used.
  static uint8_t Tag(uint64_t h) { return (uint8_t)(0x80u | (h >> 57)); }
  void Rehash(size_t n) {
    std::vector<Slot> old = std::move(slots);
    std::vector<uint8_t> oldControl = std::move(control);
    slots.assign(n, Slot{});
    control.assign(n, 0);
    mask = n - 1;
    count = 0;
    // In the old slot order, as inserting them again would place them, with the hashes kept.
    for (size_t i = 0; i < old.size(); ++i) {
      if (oldControl[i] == 0) continue;
      size_t j = Home(old[i].hash);
      while (control[j] != 0) j = (j + 1) & mask;
      control[j] = oldControl[i];
      slots[j] = std::move(old[i]);
      ++count;
    }
  }

  std::vector<Slot> slots;
  std::vector<uint8_t> control;
  size_t mask = 0;
  size_t count = 0;
};
