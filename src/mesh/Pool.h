#pragma once
// Chunked object pool: stable addresses, objects freed only with the pool as a whole.
// The geometry objects are trivially destructible, so dropping the chunks is all that is needed.
// Every object has a slot number, its place in creation order, which lets callers keep side
// tables for the objects of a pool without a field in each.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class Pool {
  static_assert(std::is_trivially_destructible_v<T>, "pooled objects are never destroyed one by one");

 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  template <class... Args>
  T* New(Args&&... args) {
    if (used == capacity) Grow();
    void* at = chunks.back().get() + used * sizeof(T);
    ++used;
    ++count;
    return new (at) T(std::forward<Args>(args)...);
  }
  size_t Count() const { return count; }
  // Sizes the next chunk so that `n` more objects fit without further chunks.
  void Reserve(size_t n) {
    if (capacity - used >= n) return;
    AddChunk(n);
  }

  // One more than the largest slot number in use: the size of a side table.
  size_t SlotCount() const { return spans.empty() ? 0 : spans.back().firstSlot + used; }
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
  struct Deleter {
    void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t(alignof(T))); }
  };
  struct Span {
    uintptr_t begin;
    size_t bytes;
    size_t firstSlot;
  };
  void Grow() { AddChunk(capacity < 64 ? 64 : capacity * 2); }
  void AddChunk(size_t n) {
    size_t firstSlot = spans.empty() ? 0 : spans.back().firstSlot + used;
    chunks.emplace_back(static_cast<std::byte*>(::operator new[](n * sizeof(T), std::align_val_t(alignof(T)))));
    spans.push_back({(uintptr_t)chunks.back().get(), n * sizeof(T), firstSlot});
    capacity = n;
    used = 0;
  }

  std::vector<std::unique_ptr<std::byte[], Deleter>> chunks;
  std::vector<Span> spans;
  size_t capacity = 0;
  size_t used = 0;
  size_t count = 0;
};
