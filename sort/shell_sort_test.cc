/*
 * Checks the gap table against fixed lists, then sorts random keys through a real key store backed
 * by a work file. The same keys go into a vector sorted by the standard library, and the two are
 * compared slot by slot, along with the levels reported.
 */
#include "sort/shell_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "testing/headless_machine.h"

namespace kx {
namespace {

// Counts on both sides of a threshold matter: 9 stops at level 1, while 10 reaches level 2 because
// 5 <= 10 / 2, with gap 10 / 5 + 1 = 3.
TEST(SortGaps, LevelsForRecordCounts) {
  struct Case {
    int n;
    std::vector<int> gaps;
  } cases[] = {
      {0, {}},
      {1, {}},
      {2, {1}},
      {9, {1}},
      {10, {3, 1}},
      {42, {9, 5, 1}},
      {100, {21, 5, 1}},
      {1000, {201, 85, 21, 5, 1}},
      {9998, {2000, 341, 85, 21, 5, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(SortGaps(c.n), c.gaps) << c.n;
}

// Sorts random keys with most of them in the work file and compares with
// an ordinary sort of the same keys.
TEST(ShellSort, MatchesAnOrdinarySortAcrossMemoryAndWorkFile) {
  HeadlessMachine m;
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 5, 10, 57, 300, 1000}) {
    const int l = 5;
    StorePlan plan = PlanKeyStore(3500 + 40, l);  // 8 slots in buffer 0, none in buffer 1
    MappedFile work;
    work.Open(m.DrivePath('A') / "SORTWORK.$$$", l);
    KeyStore store(plan, work);
    // Slot 0 is expected to hold five blanks, though the test itself stores only slots 1 to n.
    std::vector<std::string> keys = {"     "};
    for (int s = 1; s <= n; ++s) {
      std::string k;
      // About one byte in six is 200 to 249, which is negative where char is signed, so a signed
      // comparison would show up. The rest are A to C, which makes shared prefixes and equal keys
      // common.
      for (int i = 0; i < l; ++i) k.push_back(static_cast<char>(rng() % 6 == 0 ? 200 + rng() % 50 : 'A' + rng() % 3));
      keys.push_back(k);
      store.Store(s, k.data());
    }
    std::vector<int> levels;
    ShellSort(store, n, [&](int level) { levels.push_back(level); });
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
      });
    });
    char key[l];
    for (int s = 0; s <= n; ++s) {
      store.Fetch(s, key);
      ASSERT_EQ(std::string(key, l), keys[static_cast<size_t>(s)]) << "n=" << n << " slot " << s;
    }
    std::vector<int> expected_levels;
    for (int i = static_cast<int>(SortGaps(n).size()); i >= 1; --i) expected_levels.push_back(i);
    EXPECT_EQ(levels, expected_levels) << n;
    // The next size opens the same path again.
    work.Close();
  }
}

}  // namespace
}  // namespace kx
