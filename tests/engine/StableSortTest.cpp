#include "engine/StableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {
struct Item {
  int key;
  int order;  // where it stood before the sort, to see that equal keys keep their order
  bool operator==(const Item&) const = default;
};
bool ByKey(const Item& a, const Item& b) { return a.key < b.key; }
}  // namespace

// Lists of every length around the in-place limit, with many equal keys, sorted in the order
// std::stable_sort gives them.
TEST(StableSortTest, GivesTheStableOrder) {
  std::mt19937 random(7);
  for (int n : {0, 1, 2, 3, 10, 63, 64, 65, 200}) {
    for (int keys : {1, 3, 1000}) {
      std::vector<Item> items;
      for (int i = 0; i < n; ++i) items.push_back({(int)(random() % (unsigned)keys), i});
      std::vector<Item> expected = items;
      std::stable_sort(expected.begin(), expected.end(), ByKey);
      StableSort(items.begin(), items.end(), ByKey);
      EXPECT_EQ(items, expected) << n << " items, " << keys << " keys";
    }
  }
}
