#pragma once
// Chunked object pool: stable addresses, objects freed only with the pool as a whole.
// The geometry objects are trivially destructible, so dropping the chunks is all that is needed.
#include <cstddef>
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

 private:
  struct Deleter {
    void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t(alignof(T))); }
  };
  void Grow() { AddChunk(capacity < 64 ? 64 : capacity * 2); }
  void AddChunk(size_t n) {
    chunks.emplace_back(static_cast<std::byte*>(::operator new[](n * sizeof(T), std::align_val_t(alignof(T)))));
    capacity = n;
    used = 0;
  }

  std::vector<std::unique_ptr<std::byte[], Deleter>> chunks;
  size_t capacity = 0;
  size_t used = 0;
  size_t count = 0;
};
