#pragma once
// Chunked object pool: stable addresses, objects freed only with the pool as a whole.
// The geometry objects are trivially destructible, so dropping the chunks is all that is needed.
// Every object has a slot number, its place in creation order, which lets callers keep side
// tables for the objects of a pool without a field in each. Chunks come from and go back to the
// thread's BlockCache, so the pools of a dropped model serve the next model made.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "mesh/BlockCache.h"

template <class T>
class Pool {
  static_assert(std::is_trivially_destructible_v<T>, "pooled objects are never destroyed one by one");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks have the allocator's default alignment");

 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    for (const Span& s : spans) BlockCache::Give({reinterpret_cast<std::byte*>(s.begin), s.bytes});
  }

  template <class... Args>
  T* New(Args&&... args) {
    if (cursor == limit) Grow();
    void* at = cursor;
    cursor += sizeof(T);
    return new (at) T(std::forward<Args>(args)...);
  }
  size_t Count() const { return earlierCount + Used(); }
  // Sizes the next chunk so that `n` more objects fit without further chunks.
  void Reserve(size_t n) {
    if ((size_t)(limit - cursor) / sizeof(T) >= n) return;
    AddChunk(n);
  }
  // Forgets every object (they must no longer be used) and keeps the latest chunk, the largest,
  // for the next ones; slot numbers start again at 0.
  void Clear() {
    if (spans.empty()) return;
    for (size_t i = 0; i + 1 < spans.size(); ++i)
      BlockCache::Give({reinterpret_cast<std::byte*>(spans[i].begin), spans[i].bytes});
    spans.erase(spans.begin(), spans.end() - 1);
    spans.back().firstSlot = 0;
    cursor = reinterpret_cast<std::byte*>(spans.back().begin);
    earlierCount = 0;
  }

  // One more than the largest slot number in use: the size of a side table.
  size_t SlotCount() const { return spans.empty() ? 0 : spans.back().firstSlot + Used(); }
  // The slot number of an object made by this pool (unspecified for any other pointer). The
  // latest chunks, the largest, are searched first.
  size_t SlotOf(const T* p) const {
    uintptr_t a = (uintptr_t)p;
    for (size_t i = spans.size(); i-- > 0;) {
      const Span& s = spans[i];
      if (a - s.begin < s.bytes) return s.firstSlot + (a - s.begin) / sizeof(T);
    }
    return SlotCount();
  }

 private:
  struct Span {
    uintptr_t begin;
    size_t bytes;
    size_t firstSlot;
  };
  // Objects made in the latest chunk.
  size_t Used() const {
    return spans.empty() ? 0 : (size_t)(cursor - reinterpret_cast<std::byte*>(spans.back().begin)) / sizeof(T);
  }
  void Grow() {
    size_t capacity = spans.empty() ? 0 : spans.back().bytes / sizeof(T);
    AddChunk(capacity < 64 ? 64 : capacity * 2);
  }
  void AddChunk(size_t n) {
    size_t firstSlot = SlotCount();
    earlierCount += Used();
    BlockCache::Block b = BlockCache::Take(n * sizeof(T));
    spans.push_back({(uintptr_t)b.data, b.bytes, firstSlot});
    // A cached block may be larger than asked for: all of it is used.
    cursor = b.data;
    limit = b.data + b.bytes / sizeof(T) * sizeof(T);
  }

  std::vector<Span> spans;
  // The next object's place in the latest chunk, and the end of the room there.
  std::byte* cursor = nullptr;
  std::byte* limit = nullptr;
  // Objects made in the chunks before the latest.
  size_t earlierCount = 0;
};
