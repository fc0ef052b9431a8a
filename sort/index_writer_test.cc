#include "sort/index_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/random_file.h"
#include "sort/sort_key.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

class BuildSortedIndexTest : public ::testing::Test {
 protected:
  // A database of one one-character field holding `values`, its data file
  // open, and a store of key length 3 (the character and the record number).
  void Make(const std::string& values, const ScrambleKey& key = {}) {
    layout_ = MakeLayout({{"C", 1}});
    std::string bytes;
    for (size_t i = 0; i < values.size(); ++i) {
      std::string record = std::string(1, values[i]) + "\r";
      Scramble(record, static_cast<uint16_t>(i + 1), key);
      bytes += record;
    }
    m_.WriteFile("A:T.DTA", bytes);
    data_.OpenReadOnly(m_.drives.Resolve("A:T.DTA"), 2, 9999);
    work_.Open(m_.drives.Resolve("A:SORTWORK.$$$"), 3);
    store_ = std::make_unique<KeyStore>(PlanKeyStore(80000, 3), work_);
  }
  void Put(int slot, char c, int record) {
    std::string k(3, ' ');
    BuildKey(std::string(1, c), {{1, 1, true}}, record, k.data());
    store_->Store(slot, k.data());
  }
  std::vector<int> Numbers(const std::string& index, const ScrambleKey& key = {}) {
    std::vector<int> out;
    for (size_t p = 1; p * 6 <= index.size(); ++p) {
      std::string e = index.substr((p - 1) * 6, 6);
      Unscramble(e, static_cast<uint16_t>(p), key);
      if (IsIndexEnd(e)) break;
      out.push_back(EntryRecordNumber(e));
    }
    return out;
  }

  HeadlessMachine m_;
  Layout layout_;
  MappedFile data_, work_;
  std::unique_ptr<KeyStore> store_;
};

TEST_F(BuildSortedIndexTest, ListsRecordsInSlotOrderSkippingTheEmptyKey) {
  Make("CAB");
  // Sorted: the empty key, then A (2), B (3), C (1).
  Put(1, 'A', 2);
  Put(2, 'B', 3);
  Put(3, 'C', 1);
  std::string index = BuildSortedIndex(*store_, 3, data_, layout_, {}, nullptr);
  EXPECT_EQ(index, "A 0002B 0003C 0001\\\\\\   ");
}

TEST_F(BuildSortedIndexTest, NoRecordsGivesOnlyTheEndMarker) {
  Make("");
  EXPECT_EQ(BuildSortedIndex(*store_, 0, data_, layout_, {}, nullptr), "\\\\\\   ");
}

TEST_F(BuildSortedIndexTest, ProgressOncePerBatchOfTwenty) {
  Make(std::string(45, 'X'));
  Put(0, ' ', 8224);  // the empty key, first
  for (int s = 1; s <= 45; ++s) Put(s, 'X', s);
  std::vector<int> shown;
  std::string index = BuildSortedIndex(*store_, 45, data_, layout_, {}, [&](int slot) { shown.push_back(slot); });
  EXPECT_EQ(shown, (std::vector<int>{20, 40, 47}));
  EXPECT_EQ(Numbers(index).size(), 45u);
}

// With 8,224 records or more the empty key is the key of record 8224 when
// that record's sort part is blank: the record must still be listed once.
TEST_F(BuildSortedIndexTest, Record8224ListedExactlyOnce) {
  const int n = 8300;
  Make(std::string(n, ' '));
  // Sorted order of equal parts: by record number, low byte first. The empty
  // key (slot 0 before sorting) sits next to record 8224's equal key.
  std::vector<int> order;
  for (int r = 1; r <= n; ++r) order.push_back(r);
  order.push_back(8224);
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return std::make_pair(a % 256, a / 256) < std::make_pair(b % 256, b / 256);
  });
  for (size_t s = 0; s < order.size(); ++s) Put(static_cast<int>(s), ' ', order[s]);
  std::vector<int> listed = Numbers(BuildSortedIndex(*store_, n, data_, layout_, {}, nullptr));
  ASSERT_EQ(listed.size(), static_cast<size_t>(n));
  std::vector<int> sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  for (int r = 1; r <= n; ++r) ASSERT_EQ(sorted[static_cast<size_t>(r - 1)], r);
}

// The empty key sorts before record 8224's own key, whose number it shares:
// the record must be listed where its own key stands.
TEST_F(BuildSortedIndexTest, EmptyKeyDoesNotStandForRecord8224) {
  const int n = 8300;
  std::string values(n, 'A');
  values[8223] = 'Z';
  Make(values);
  Put(0, ' ', 8224);  // the empty key
  int s = 1;
  for (int r = 1; r <= n; ++r) {
    if (r != 8224) Put(s++, 'A', r);
  }
  Put(n, 'Z', 8224);
  std::vector<int> listed = Numbers(BuildSortedIndex(*store_, n, data_, layout_, {}, nullptr));
  ASSERT_EQ(listed.size(), static_cast<size_t>(n));
  EXPECT_EQ(listed.front(), 1);
  EXPECT_EQ(listed.back(), 8224);
}

TEST_F(BuildSortedIndexTest, ProtectedIndexScramblesEveryRecordWithItsPosition) {
  ScrambleKey key = DeriveKey("K9");
  Make("BA", key);
  Put(1, 'A', 2);
  Put(2, 'B', 1);
  std::string index = BuildSortedIndex(*store_, 2, data_, layout_, key, nullptr);
  ASSERT_EQ(index.size(), 18u);
  std::string first = index.substr(0, 6), second = index.substr(6, 6), end = index.substr(12, 6);
  EXPECT_NE(first, "A 0002");  // not stored plain
  Unscramble(first, 1, key);
  Unscramble(second, 2, key);
  Unscramble(end, 3, key);
  EXPECT_EQ(first, "A 0002");
  EXPECT_EQ(second, "B 0001");
  EXPECT_EQ(end, "\\\\\\   ");
}

}  // namespace
}  // namespace kx
