#include "mesh/BlockCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/Pool.h"

namespace {
struct Item {
  double a, b, c;
};
}  // namespace

TEST(BlockCache, ADroppedPoolsChunkServesTheNextPoolOfThatSize) {
  if (!BlockCache::Caching()) GTEST_SKIP() << "blocks are not reused in this build";
  BlockCache::Release();
  const Item* first;
  {
    Pool<Item> pool;
    pool.Reserve(5000);
    first = pool.New(Item{1, 2, 3});
  }
  EXPECT_EQ(BlockCache::CachedBlocks(), 1u);
  Pool<Item> next;
  next.Reserve(4000);  // within the oversize bound of the cached block
  EXPECT_EQ(next.New(Item{4, 5, 6}), first);
  EXPECT_EQ(BlockCache::CachedBlocks(), 0u);
  // The whole block is usable: 5000 objects fit without another chunk.
  for (int i = 1; i < 5000; ++i) next.New(Item{0, 0, 0});
  EXPECT_EQ(next.SlotOf(first + 4999), 4999u);
}

TEST(BlockCache, BlocksFarLargerThanTheRequestOrTooSmallAreNotHandedOut) {
  if (!BlockCache::Caching()) GTEST_SKIP() << "blocks are not reused in this build";
  BlockCache::Release();
  BlockCache::Block big = BlockCache::Take(1 << 20);
  BlockCache::Give(big);
  BlockCache::Block small = BlockCache::Take(100 * 1024);  // a tenth: would hold the big block idle
  EXPECT_NE(small.data, big.data);
  EXPECT_EQ(small.bytes, 100u * 1024);
  BlockCache::Give(small);
  BlockCache::Block tiny = BlockCache::Take(BlockCache::MinCachedBytes / 2);
  BlockCache::Give(tiny);  // left to the allocator
  EXPECT_EQ(BlockCache::CachedBlocks(), 2u);
  // The smallest block that fits is taken.
  EXPECT_EQ(BlockCache::Take(90 * 1024).data, small.data);
  BlockCache::Release();
  EXPECT_EQ(BlockCache::CachedBytes(), 0u);
}

TEST(BlockCache, StaysWithinItsBounds) {
  if (!BlockCache::Caching()) GTEST_SKIP() << "blocks are not reused in this build";
  BlockCache::Release();
  const size_t n = 2 * BlockCache::MaxCachedBlocks;
  for (size_t i = 0; i < n; ++i) BlockCache::Give(BlockCache::Take(64 * 1024 + (n - i) * 64));
  EXPECT_EQ(BlockCache::CachedBlocks(), 1u);  // each Take reused the slightly larger block given back
  BlockCache::Release();
  std::vector<BlockCache::Block> held;
  for (size_t i = 0; i < BlockCache::MaxCachedBlocks + 4; ++i) held.push_back(BlockCache::Take(3u << 19));
  for (const BlockCache::Block& b : held) BlockCache::Give(b);
  EXPECT_LE(BlockCache::CachedBlocks(), BlockCache::MaxCachedBlocks);
  EXPECT_LE(BlockCache::CachedBytes(), BlockCache::MaxCachedBytes);
  BlockCache::Release();
}
