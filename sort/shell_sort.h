// The diminishing-increment insertion sort of the key store, over slots 0 to
// N in place (slot 0, the empty key, takes part like any other).
//
// Gap table h(0) = 0, h(i) = 4 h(i-1) + 1: 1, 5, 21, 85, 341, 1365. The top
// level t is the largest i from 1 to 6 with h(i) <= N / 2 (none below N = 2);
// its gap becomes N div 5 + 1 and level 1 always has gap 1. The levels run
// from t down to 1.
#ifndef KX_SORT_SHELL_SORT_H_
#define KX_SORT_SHELL_SORT_H_

#include <functional>
#include <vector>

#include "sort/key_store.h"

namespace kx {

// The gaps of the levels in the order they run: level t first, level 1
// (gap 1) last. Empty for N below 2.
std::vector<int> SortGaps(int n);

// Sorts slots 0 to n ascending by unsigned bytes. `on_level` is told the
// number of each level as it begins (t, t-1, ... 1).
void ShellSort(KeyStore& store, int n, const std::function<void(int level)>& on_level);

}  // namespace kx

#endif  // KX_SORT_SHELL_SORT_H_
