#include "mesh/Pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Item {
  int value;
};
}  // namespace

TEST(Pool, SlotsFollowCreationOrderAcrossChunksAndReservations) {
  Pool<Item> pool;
  std::vector<Item*> items;
  for (int i = 0; i < 100; ++i) items.push_back(pool.New(Item{i}));  // past the first chunk of 64
  pool.Reserve(1000);                                                 // leaves the rest of a chunk unused
  for (int i = 100; i < 1300; ++i) items.push_back(pool.New(Item{i}));
  ASSERT_EQ(pool.SlotCount(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(pool.SlotOf(items[i]), i);
    EXPECT_EQ(items[i]->value, (int)i);
  }
  Item stranger{0};
  EXPECT_EQ(pool.SlotOf(&stranger), pool.SlotCount());
}

TEST(Pool, ClearKeepsTheLatestChunkAndRestartsTheSlots) {
  Pool<Item> pool;
  for (int i = 0; i < 200; ++i) pool.New(Item{i});  // three chunks: 64, 128, 256
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0u);
  EXPECT_EQ(pool.SlotCount(), 0u);
  std::vector<Item*> items;
  for (int i = 0; i < 256; ++i) items.push_back(pool.New(Item{i}));
  // All in the one chunk kept, in order.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], items[0] + i);
  EXPECT_EQ(pool.SlotOf(items[255]), 255u);
}
