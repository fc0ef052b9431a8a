/*
 * Checks the block sizes computed from budget, reserve and entry size, then that entries stored on
 * both sides of the block boundary read back padded with blanks.
 */
#include "common/database/index_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

TEST(IndexCache, BlocksAreSizedFromWhatTheReserveLeaves) {
  struct Case {
    const char* what;
    size_t memory_budget, reserve;
    int entry_size;
    int block1, block2;
  };
  // For a budget of 50000, 47000 bytes remain: 32760 go to block 1 and 14240 to block 2, which
  // holds 1424 - 2 = 1422 entries.
  const Case cases[] = {
      {"both blocks full size", 100000, 3000, 10, 3274, 3274},  // 32760 / 10 - 2
      {"the second block takes the rest", 50000, 3000, 10, 3274, 1422},
      {"one block only", 20000, 3000, 10, 1698, 0},
      {"nothing left", 2000, 3000, 10, 0, 0},
      {"a block too small for one entry", 3005, 3000, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IndexCache cache;
    cache.Make(c.memory_budget, c.reserve, c.entry_size);
    EXPECT_EQ(cache.block1_entries(), c.block1);
    EXPECT_EQ(cache.block2_entries(), c.block2);
    EXPECT_EQ(cache.capacity(), c.block1 + c.block2);
  }
}

TEST(IndexCache, EntriesOfBothBlocksReadBack) {
  IndexCache cache;
  cache.Make(50000, 3000, 10);
  const int last = cache.capacity();
  // 3274 is the last slot of block 1 and 3275 the first of block 2, where an offset wrong by one
  // would show.
  for (int p : {1, 3274, 3275, last}) cache.Put(p, "AB" + std::to_string(p));
  cache.Put(last + 1, "beyond");  // not held: ignored
  EXPECT_EQ(cache.Get(1), "AB1       ");
  EXPECT_EQ(cache.Get(3274), "AB3274    ");
  EXPECT_EQ(cache.Get(3275), "AB3275    ");
  EXPECT_EQ(cache.Get(last), "AB" + std::to_string(last) + "    ");
  EXPECT_FALSE(cache.Holds(last + 1));
  EXPECT_FALSE(cache.Holds(0));
}

}  // namespace
}  // namespace kx
