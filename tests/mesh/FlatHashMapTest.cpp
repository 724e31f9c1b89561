#include "mesh/FlatHashMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {
// A deliberately poor hash, so that probe runs collide and wrap around the table.
struct PoorHash {
  size_t operator()(int k) const { return (size_t)(k % 7); }
};
}  // namespace

TEST(FlatHashMap, MatchesAStandardMapUnderRandomInsertsAndErases) {
  FlatHashMap<int, int, PoorHash> map;
  std::unordered_map<int, int> reference;
  std::mt19937 random(3);
  for (int step = 0; step < 20000; ++step) {
    int key = (int)(random() % 300);
    if (random() % 3 == 0) {
      EXPECT_EQ(map.Erase(key), reference.erase(key) == 1);
    } else {
      auto [value, inserted] = map.TryEmplace(key, step);
      EXPECT_EQ(inserted, reference.emplace(key, step).second);
      EXPECT_EQ(*value, reference[key]);
    }
    ASSERT_EQ(map.Size(), reference.size());
  }
  for (int key = 0; key < 300; ++key) {
    const int* found = map.Find(key);
    auto it = reference.find(key);
    ASSERT_EQ(found != nullptr, it != reference.end()) << key;
    if (found) {
      EXPECT_EQ(*found, it->second);
    }
  }
}
