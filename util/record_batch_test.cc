/*
 * Checks the batch arithmetic around its limits, then runs the reader over small files of
 * four-byte records. Batches are joined as they come, so both their lengths and the bytes handed
 * out can be compared with the file.
 */
#include "util/record_batch.h"

#include <gtest/gtest.h>

#include "testing/headless_machine.h"

namespace kx {
namespace {

TEST(RecordBatch, SizeFromTheFreeMemory) {
  struct Case {
    size_t free_memory, record_size;
    int batch_size, per_batch;
  };
  const Case cases[] = {
      {100000, 201, 50, 49},       // plenty: the limit
      {3000 + 10 * 100, 100, 9, 8},  // (1000 / 100) - 1
      {3000 + 1060, 100, 10, 9},   // 9.6 rounds up
      {3000 + 1040, 100, 9, 8},    // 9.4 rounds down
      {3000 + 150, 100, 1, 1},     // 0.5 away from zero: a batch still holds one record
      {2000, 100, -11, 1},         // less than is kept back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.free_memory << " bytes, records of " << c.record_size);
    EXPECT_EQ(ComputeBatchSize(c.free_memory, c.record_size), c.batch_size);
    // The size goes in unclamped, even as -11: holding at least one record is left to
    // RecordsPerBatch.
    EXPECT_EQ(RecordsPerBatch(c.batch_size), c.per_batch);
  }
}

TEST(RecordBatch, ReaderStopsAfterTheEndMarkerOrAtTheEndOfTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* code;
    std::vector<int> batches;  // records in each batch read
    bool end_marker;
  };
  std::string scrambled = "AAA\rBBB\r\\   CCC\r";
  // Each record is scrambled under its own number, counted from 1, as the reader will unscramble
  // it. The marker is record 3, at offset 8.
  for (int r = 1; r <= 4; ++r) Scramble(scrambled.data() + (r - 1) * 4, 4, static_cast<uint16_t>(r), DeriveKey("key"));
  const Case cases[] = {
      {"end marker in the second batch", "AAA\rBBB\rCCC\r\\   DDD\r", "", {3, 1}, true},
      {"end marker closing the first batch", "AAA\rBBB\r\\   DDD\r", "", {3}, true},
      {"scrambled", scrambled, "key", {3}, true},
      {"no end marker, a part record last", "AAA\rBBB\rCCC\rDDD\rEE", "", {3, 2}, false},
      {"empty file", "", "", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    m.WriteFile("A:X.DTA", c.bytes);
    RecordBatchReader reader;
    // The limit of 100 records is far above the five of the longest file, so it ends none of these
    // reads.
    reader.Open(m.drives.Resolve("A:X.DTA"), 4, DeriveKey(c.code), 100);
    std::string batch, all;
    std::vector<int> batches;
    // A return of 0 ends the loop, which is why the empty file yields no batches at all.
    while (int read = reader.ReadBatch(3, batch)) {
      batches.push_back(read);
      all += batch;
    }
    EXPECT_EQ(batches, c.batches);
    EXPECT_EQ(reader.found_end_marker(), c.end_marker);
    // Records as stored; a part record comes out filled with NULs.
    std::string expected = c.bytes.substr(0, all.size());
    // Five records make 20 bytes against the 18 in the file, so EE is followed by two NULs.
    expected.resize(all.size(), '\0');
    EXPECT_EQ(all, expected);
  }
}

TEST(RecordBatch, MissingFileReadsAsEmpty) {
  HeadlessMachine m;
  RecordBatchReader reader;
  reader.Open(m.drives.Resolve("A:NONE.DTA"), 4, ScrambleKey{}, 100);
  std::string batch;
  EXPECT_EQ(reader.ReadBatch(3, batch), 0);
  // Open leaves done false even for a missing file; the read above sets it.
  EXPECT_TRUE(reader.done());
  EXPECT_FALSE(reader.found_end_marker());
}

}  // namespace
}  // namespace kx
