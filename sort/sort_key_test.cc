/*
 * Checks the sort key from the bytes of a single number up to whole keys. A key is the parts of
 * its fields in order, then the record number in two bytes, and comparing keys byte by byte must
 * give the sort order. A numeric part carries the exponent and mantissa of the four-byte layout,
 * rearranged so that the most significant byte comes first.
 */
#include "sort/sort_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// The '?' fill makes a byte that BuildKey leaves unwritten show up in the comparisons.
std::string Key(std::string_view record, const std::vector<SortField>& fields, int record_number) {
  std::string key(static_cast<size_t>(KeyLength(fields)), '?');
  BuildKey(record, fields, record_number, key.data());
  return key;
}

// Keeps zero bytes, at which a string made from a plain literal would end.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// The exponent is biased by 128, and the sign takes the place of the mantissa's leading 1. So
// 100.25 = 0.783203125 * 2^7 has e = 135 and mantissa 0xC88000, stored as 0x48, 0x80, 0.
TEST(SingleLayout, KnownValues) {
  struct Case {
    double value;
    std::array<uint8_t, 4> layout;  // m0, m1, m2, e
  } cases[] = {
      {0.0, {0, 0, 0, 0}},
      {-0.0, {0, 0, 0, 0}},
      {1.0, {0, 0, 0x00, 129}},      // 0.1b * 2^1
      {0.5, {0, 0, 0x00, 128}},
      {-1.0, {0, 0, 0x80, 129}},
      {2.5, {0, 0, 0x20, 130}},      // 0.101b * 2^2
      {-5.0, {0, 0, 0xA0, 131}},     // 0.101b * 2^3, sign set
      {100.25, {0, 0x80, 0x48, 135}},
      {0.1, {0xCD, 0xCC, 0x4C, 125}},  // rounded to nearest in 24 bits
      {16777217.0, {0, 0, 0x00, 153}}, // 2^24 + 1 rounds to 2^24 (ties to even)
      {1e39, {0xFF, 0xFF, 0x7F, 255}}, // beyond the layout: the largest value
      {-1e39, {0xFF, 0xFF, 0xFF, 255}},
      {1e-45, {0, 0, 0, 0}},           // below the smallest: zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SingleLayout(c.value), c.layout) << c.value;
  }
}

// Numeric parts must order exactly as the numbers do, negative numbers
// included (those that differ only in the low mantissa bytes too).
TEST(NumericPart, OrdersAsTheNumbers) {
  // 1234.56 and 1234.99 share the exponent and the top mantissa byte, so the lower bytes must
  // decide.
  const std::vector<double> ascending = {-1e39, -3e20,  -100.375, -100.25, -100.0, -5.0,   -1.50001,
                                         -1.5,  -0.001, 0.0,      1e-30,   0.001,  0.5,    1.5,
                                         1.50001, 2.5,  100.25,   100.375, 1234.56, 1234.99, 3e20};
  for (size_t i = 0; i + 1 < ascending.size(); ++i) {
    auto a = NumericPart(ascending[i]), b = NumericPart(ascending[i + 1]);
    EXPECT_LT(a, b) << ascending[i] << " vs " << ascending[i + 1];
  }
  EXPECT_EQ(NumericPart(0.0), (std::array<uint8_t, 6>{1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(NumericPart(2.5), (std::array<uint8_t, 6>{1, 130, 1, 0x20, 0, 0}));
  // The leading 0 puts negative numbers before zero and the positive ones, which start with 1. The
  // exponent is turned round, 256 - 131 = 125, so a larger magnitude sorts earlier.
  EXPECT_EQ(NumericPart(-5.0), (std::array<uint8_t, 6>{0, 256 - 131, 0, 256 - 0xA0, 255, 255}));
}

TEST(BuildKey, TextPartUpperCasesOnlyAtoZ) {
  std::vector<SortField> f = {{1, 6, true}};
  EXPECT_EQ(Key("ab{z\x82\xE9", f, 1), "AB{Z\x82\xE9" + Bytes({1, 0}));
}

TEST(BuildKey, DescendingComplementsEveryByteOfThePart) {
  std::vector<SortField> f = {{1, 2, false}, {3, 1, true}};
  // The complement is taken within the part: the ascending 'C' and the record number 2 stay as
  // they are.
  EXPECT_EQ(Key("ABc", f, 2), Bytes({255 - 'A', 255 - 'B', 'C', 2, 0}));
  // Descending text: B before A, AB before AA.
  EXPECT_LT(Key("B  ", f, 1), Key("A  ", f, 1));
  EXPECT_LT(Key("AB ", f, 1), Key("AA ", f, 1));
}

TEST(BuildKey, NumericPartReadsTheFieldCharacters) {
  // A negative width marks a numeric field: five characters from column 3, yet six bytes in the
  // key.
  std::vector<SortField> f = {{3, -5, true}};
  EXPECT_EQ(Key("xx  2.5yy", f, 7), Bytes({1, 130, 1, 0x20, 0, 0, 7, 0}));
  // Text that is no number gives the same part as zero.
  EXPECT_EQ(Key("xxabc  yy", f, 7), Bytes({1, 0, 1, 0, 0, 0, 7, 0}));
  std::vector<SortField> down = {{3, -5, false}};
  EXPECT_EQ(Key("xx    0yy", down, 7), Bytes({254, 255, 254, 255, 255, 255, 7, 0}));
}

TEST(BuildKey, RecordNumberLowByteFirst) {
  std::vector<SortField> f = {{1, 1, true}};
  EXPECT_EQ(Key("X", f, 1), "X" + Bytes({1, 0}));
  EXPECT_EQ(Key("X", f, 256), "X" + Bytes({0, 1}));
  EXPECT_EQ(Key("X", f, 257), "X" + Bytes({1, 1}));
  // 8224 is 0x2020, so both bytes are blanks.
  EXPECT_EQ(Key("X", f, 8224), "X  ");
  // With the low byte first, 256 gives 0, 1 and sorts before 1, which gives 1, 0.
  EXPECT_LT(Key("X", f, 256), Key("X", f, 1));
  EXPECT_LT(Key("X", f, 1), Key("X", f, 257));
}

TEST(BuildKey, PartPastTheRecordIsBlankFilledToItsWidth) {
  // Record of 8 characters; parts starting inside and beyond it.
  std::vector<SortField> f = {{6, 10, true}, {20, 4, false}, {7, -9, true}};
  // The numeric field counts 6 whatever its width of 9, and the record number adds 2.
  ASSERT_EQ(KeyLength(f), 10 + 4 + 6 + 2);
  std::string key = Key("abcdefgh", f, 3);
  ASSERT_EQ(key.size(), 22u);
  EXPECT_EQ(key.substr(0, 10), "FGH       ");
  EXPECT_EQ(key.substr(10, 4), std::string(4, static_cast<char>(255 - ' ')));
  EXPECT_EQ(key.substr(14, 6), Bytes({1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(key.substr(20), Bytes({3, 0}));
}

}  // namespace
}  // namespace kx
