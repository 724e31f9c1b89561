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
