#pragma once
// A stable sort that needs no buffer for short lists: std::stable_sort takes a temporary buffer
// from the heap on every call, which a per-step query (a ray's hits, a pointer's hit testers)
// must not. Both give the same order, the one a stable sort defines.
#include <algorithm>
#include <iterator>
#include <utility>

// Lists up to this long are insertion-sorted in place; longer ones go to std::stable_sort.
inline constexpr std::ptrdiff_t kInPlaceStableSortLimit = 64;

template <class It, class Less>
void StableSort(It first, It last, Less less) {
  if (last - first > kInPlaceStableSortLimit) {
    std::stable_sort(first, last, less);
    return;
  }
  for (It i = first; i != last; ++i) {
    if (i == first || !less(*i, *std::prev(i))) continue;
    auto value = std::move(*i);
    It j = i;
    // Moves past only the elements that `value` strictly precedes, so equal ones keep their order.
    do {
      *j = std::move(*std::prev(j));
      --j;
    } while (j != first && less(value, *std::prev(j)));
    *j = std::move(value);
  }
}
