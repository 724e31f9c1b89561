/*
 * Drives a hash map through random inserts and erases and compares it with a second map given the
 * same steps: a standard map as reference, or a twin that erases by value pointer. Fixed generator
 * seeds repeat the same sequence on each run. The last test empties a map twice and checks that it
 * still inserts and finds.
 */
#include "mesh/FlatHashMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {
// A deliberately poor hash, so that probe runs collide and wrap around the table.
struct PoorHash {
  // Keys 0 to 299 share seven hash values, so up to 43 keys have the same one.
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
      // The emplace above has made sure of the key, so operator[] inserts nothing here. A repeated
      // key must keep its old value in both maps.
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

namespace {
template <class Map>
std::vector<std::pair<int, int>> InSlotOrder(const Map& map) {
  std::vector<std::pair<int, int>> out;
  map.ForEach([&](int k, int v) { out.emplace_back(k, v); });
  return out;
}
}  // namespace

TEST(FlatHashMap, ErasingAFoundValueLeavesTheSameTableAsErasingItsKey) {
  // The slot order is what iteration follows, so both ways of erasing must leave the same one.
  FlatHashMap<int, int, PoorHash> byKey, byValue;
  std::mt19937 random(5);
  for (int step = 0; step < 20000; ++step) {
    int key = (int)(random() % 200);
    auto [a, insertedA] = byKey.TryEmplace(key, step);
    auto [b, insertedB] = byValue.TryEmplace(key, step);
    ASSERT_EQ(insertedA, insertedB);
    if (!insertedA && random() % 2 == 0) {
      byKey.Erase(key);
      // b points into byValue, so it is used before another insert could move the entry.
      byValue.EraseValue(b);
    }
    (void)a;
  }
  EXPECT_EQ(InSlotOrder(byKey), InSlotOrder(byValue));
}

TEST(FlatHashMap, RecycleKeepsAWellUsedTableAndEmptiesEither) {
  FlatHashMap<int, int, PoorHash> map;
  for (int i = 0; i < 100; ++i) map.TryEmplace(i, i);
  map.Recycle();
  EXPECT_TRUE(map.Empty());
  EXPECT_EQ(map.Find(5), nullptr);
  for (int i = 0; i < 3; ++i) map.TryEmplace(i, -i);
  map.Recycle();  // three entries in 256 slots: the slots go
  EXPECT_TRUE(map.Empty());
  // Key 7 hashes to 0, as the dropped key 0 did.
  map.TryEmplace(7, 70);
  EXPECT_EQ(*map.Find(7), 70);
}
