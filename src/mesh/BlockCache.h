#pragma once
// Per-thread cache of the large memory blocks that object pools are made of. A model dropped after
// a cut hands its blocks back here and the pieces of the next cut take them, so a blade cutting
// part after part keeps reusing memory the process already holds (and whose pages the kernel has
// already supplied) instead of returning it to the system and faulting fresh pages in again.
// Bounded in bytes and in blocks; what does not fit goes back to the allocator.
#include <cstddef>

class BlockCache {
 public:
  struct Block {
    std::byte* data = nullptr;
    size_t bytes = 0;
  };

  // Blocks smaller than this are left to the allocator, which serves them from its bins.
  static constexpr size_t MinCachedBytes = 16 * 1024;
  // Bounds of what one thread keeps.
  static constexpr size_t MaxCachedBytes = 32u << 20;
  static constexpr size_t MaxCachedBlocks = 32;
  // A cached block serves a request only when it is at most this many times larger, so that a
  // small model does not take (and keep for its lifetime) the block of a large one.
  static constexpr size_t MaxOversize = 2;

  // False where blocks are never reused (under AddressSanitizer, so that a use of a dropped
  // model's memory is still reported): Take then always allocates and Give always frees.
  static bool Caching();
  // A block of at least `bytes`, aligned for any fundamental type: the smallest cached block that
  // fits, or a new one. Its size may exceed the request; all of it may be used.
  static Block Take(size_t bytes);
  // Takes back a block made by Take (on any thread), to cache or to free.
  static void Give(Block block);
  // Frees every block this thread caches.
  static void Release();
  // What this thread caches now.
  static size_t CachedBytes();
  static size_t CachedBlocks();
};
