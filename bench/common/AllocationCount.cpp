#include "AllocationCount.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> newCount{0};
std::atomic<long long> bulletCount{0};

void* CountedMalloc(size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* BulletAlloc(size_t size) {
  bulletCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }
// Bullet's default allocator is malloc as well, so blocks taken before the hook free alike.
const bool bulletHooked = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), true);
}  // namespace

long long AllocationCount::News() { return newCount.load(std::memory_order_relaxed); }
long long AllocationCount::Bullets() { return bulletCount.load(std::memory_order_relaxed); }

void* operator new(size_t size) {
  newCount.fetch_add(1, std::memory_order_relaxed);
  return CountedMalloc(size);
}
void* operator new[](size_t size) {
  newCount.fetch_add(1, std::memory_order_relaxed);
  return CountedMalloc(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  newCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  newCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
// g++ sees free() given what operator new returned once both are inlined here; this pair is the
// replacement of both, on malloc, so they match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
