/*
 * Sorts equal-length keys in place, touching the store only through Fetch and Store and holding
 * two keys in memory. SortGaps supplies the gaps and ShellSort makes one insertion pass for each;
 * the closing pass with gap 1 is what guarantees full order.
 */
#include "sort/shell_sort.h"

#include <cstring>

namespace kx {

std::vector<int> SortGaps(int n) {
  int h[7] = {0};
  for (int i = 1; i <= 6; ++i) h[i] = 4 * h[i - 1] + 1;
  int top = 0;
  for (int i = 1; i <= 6; ++i) {
    if (h[i] <= n * 0.5) top = i;
  }
  h[top] = n / 5 + 1;
  // Must follow the line above, which for n = 9 (top 1) has just put 2 here. With top 0 that line
  // writes h[0], which is never returned.
  h[1] = 1;
  std::vector<int> gaps;
  for (int i = top; i >= 1; --i) gaps.push_back(h[i]);
  return gaps;
}

void ShellSort(KeyStore& store, int n, const std::function<void(int level)>& on_level) {
  const size_t l = static_cast<size_t>(store.key_length());
  std::vector<char> taken(l), other(l);
  std::vector<int> gaps = SortGaps(n);
  for (size_t level = 0; level < gaps.size(); ++level) {
    if (on_level) on_level(static_cast<int>(gaps.size() - level));
    const int g = gaps[level];
    for (int j = g; j <= n; ++j) {
      store.Fetch(j, taken.data());
      int k = j - g;
      // A key equal to the one taken aside moves up like a greater one.
      while (k >= 0) {
        store.Fetch(k, other.data());
        if (std::memcmp(taken.data(), other.data(), l) > 0) break;
        store.Store(k + g, other.data());
        k -= g;
      }
      // k is one gap below the free slot, and negative when no smaller key was met.
      store.Store(k + g, taken.data());
    }
  }
}

}  // namespace kx
