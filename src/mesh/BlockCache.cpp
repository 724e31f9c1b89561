#include "mesh/BlockCache.h"

#include <new>
#include <vector>

namespace {
// Under AddressSanitizer blocks are never reused, so that a use of a dropped model's memory is
// still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Caching = false;
#else
constexpr bool Caching = true;
#endif

// Set when this thread's cache is gone (a model destroyed later, at thread or program exit, then
// frees its blocks directly). Trivially destructible, so it outlives the cache.
thread_local bool cacheGone = false;

struct ThreadBlocks {
  // Oldest first: when the bounds are exceeded the oldest blocks are freed.
  std::vector<BlockCache::Block> blocks;
  size_t bytes = 0;
  ~ThreadBlocks() {
    cacheGone = true;
    for (const BlockCache::Block& b : blocks) ::operator delete(b.data);
  }
};

ThreadBlocks* Blocks() {
  if (!Caching || cacheGone) return nullptr;
  thread_local ThreadBlocks blocks;
  return &blocks;
}
}  // namespace

BlockCache::Block BlockCache::Take(size_t bytes) {
  ThreadBlocks* blocks = bytes >= MinCachedBytes ? Blocks() : nullptr;
  if (blocks) {
    ThreadBlocks& cache = *blocks;
    size_t best = cache.blocks.size();
    for (size_t i = 0; i < cache.blocks.size(); ++i) {
      size_t size = cache.blocks[i].bytes;
      bool fits = size >= bytes && size / MaxOversize <= bytes;
      if (fits && (best == cache.blocks.size() || size < cache.blocks[best].bytes)) best = i;
    }
    if (best < cache.blocks.size()) {
      Block b = cache.blocks[best];
      cache.blocks.erase(cache.blocks.begin() + (std::ptrdiff_t)best);
      cache.bytes -= b.bytes;
      return b;
    }
  }
  return {static_cast<std::byte*>(::operator new(bytes)), bytes};
}

void BlockCache::Give(Block block) {
  if (!block.data) return;
  ThreadBlocks* blocks = block.bytes >= MinCachedBytes && block.bytes <= MaxCachedBytes ? Blocks() : nullptr;
  if (!blocks) {
    ::operator delete(block.data);
    return;
  }
  ThreadBlocks& cache = *blocks;
  cache.blocks.push_back(block);
  cache.bytes += block.bytes;
  size_t drop = 0;
  size_t bytes = cache.bytes;
  while (bytes > MaxCachedBytes || cache.blocks.size() - drop > MaxCachedBlocks) bytes -= cache.blocks[drop++].bytes;
  for (size_t i = 0; i < drop; ++i) ::operator delete(cache.blocks[i].data);
  cache.blocks.erase(cache.blocks.begin(), cache.blocks.begin() + (std::ptrdiff_t)drop);
  cache.bytes = bytes;
}

bool BlockCache::Caching() { return ::Caching; }

void BlockCache::Release() {
  ThreadBlocks* cache = Blocks();
  if (!cache) return;
  for (const Block& b : cache->blocks) ::operator delete(b.data);
  cache->blocks.clear();
  cache->bytes = 0;
}

size_t BlockCache::CachedBytes() {
  ThreadBlocks* cache = Blocks();
  return cache ? cache->bytes : 0;
}

size_t BlockCache::CachedBlocks() {
  ThreadBlocks* cache = Blocks();
  return cache ? cache->blocks.size() : 0;
}
