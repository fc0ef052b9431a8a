/*
 * Pins the exact bytes of records, index entries and markers, and how they read back. Most tests
 * share one three-field layout whose sizes are easy to check by hand; others use one-character
 * fields, ill-fitting values and random shapes. The random test builds its expected entry
 * independently of the code under test, then compares both entry builders with it. The last test
 * covers field lookup by the beginning of a name.
 */
#include "common/database/field_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace kx {
namespace {

// Lengths 15 + 10 + 5 give 30 characters, and three fields give an entry of 2 * 3 + 4 = 10.
Layout ClientLayout() { return MakeLayout({{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}}); }

TEST(FieldLayout, DerivedSizesAndPositions) {
  Layout layout = ClientLayout();
  EXPECT_EQ(layout.field_count(), 3);
  EXPECT_EQ(layout.record_length, 30);
  EXPECT_EQ(layout.record_size(), 31);
  EXPECT_EQ(layout.entry_size, 10);
  EXPECT_EQ(layout.starts, (std::vector<int>{0, 15, 25}));
}

TEST(FieldLayout, RecordAndEntryBytes) {
  Layout layout = ClientLayout();
  std::vector<std::string> values = {"SMITH", "BOSTON", "02134"};
  EXPECT_EQ(JoinRecord(layout, values), "SMITH          BOSTON    02134\r");
  // "SM", "BO" and "02" come from the three fields, and 0007 is the record number.
  EXPECT_EQ(BuildIndexEntry(layout, values, 7), "SMBO020007");
  EXPECT_EQ(SplitRecord(layout, JoinRecord(layout, values)),
            (std::vector<std::string>{"SMITH          ", "BOSTON    ", "02134"}));
}

TEST(FieldLayout, OneFieldOfLengthOne) {
  Layout layout = MakeLayout({{"X", 1}});
  EXPECT_EQ(layout.record_size(), 2);
  EXPECT_EQ(layout.entry_size, 6);
  EXPECT_EQ(JoinRecord(layout, {"X"}), "X\r");
  // The blank after X fills the second place of a one-character field, so the digits still start
  // at offset 2.
  EXPECT_EQ(BuildIndexEntry(layout, {"X"}, 12), "X 0012");
}

TEST(FieldLayout, ValuesAreFittedToTheirFields) {
  Layout layout = MakeLayout({{"A", 3}, {"B", 2}});
  // Too long, too short and missing values all end up exactly field-sized.
  EXPECT_EQ(JoinRecord(layout, {"ABCDEF"}), "ABC  \r");
  // The empty first value becomes three blanks, which keeps Z at offset 3, where the second field
  // starts.
  EXPECT_EQ(JoinRecord(layout, {"", "Z"}), "   Z \r");
}

TEST(FieldLayout, EntryFromRecordBytesForManyShapes) {
  // The fixed seed makes every run try the same 200 shapes, so a failure can be repeated.
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    std::vector<FieldDef> fields;
    // From 1 to 41 fields, the upper end being kMaxFields.
    const int count = 1 + static_cast<int>(rng() % 41);
    // Lengths 1 to 4 cover both the padded one-character field and fields longer than the two
    // characters an entry keeps.
    for (int i = 0; i < count; ++i) fields.push_back({"F" + std::to_string(i), 1 + static_cast<int>(rng() % 4)});
    Layout layout = MakeLayout(fields);
    std::vector<std::string> values;
    // The entry as the file format describes it: two characters per field
    // (a one-character field adds a blank), then four digits.
    std::string expected;
    for (const FieldDef& f : fields) {
      std::string v;
      // Codes run from 32 to 231, so bytes above 127 must pass through unchanged too.
      for (int i = 0; i < f.length; ++i) v.push_back(static_cast<char>(32 + rng() % 200));
      values.push_back(v);
      expected += v.substr(0, 2) + (f.length == 1 ? " " : "");
    }
    const int number = 1 + static_cast<int>(rng() % 9999);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", number);
    expected += digits;
    std::string record = JoinRecord(layout, values);
    // The "?" filling would show up in the comparison if a byte were left unwritten.
    std::string entry(static_cast<size_t>(layout.entry_size), '?');
    WriteIndexEntry(layout, record.data(), number, entry.data());
    ASSERT_EQ(entry, expected);
    ASSERT_EQ(BuildIndexEntry(layout, values, number), expected);
  }
  Layout one = MakeLayout({{"X", 1}});
  std::string entry(6, '?');
  // The carriage return follows the only character of the field; it must not be taken as the
  // field's second character.
  WriteIndexEntry(one, "Q\r", 12, entry.data());
  EXPECT_EQ(entry, "Q 0012");
}

TEST(FieldLayout, MarkersAndDeletedRecords) {
  Layout layout = ClientLayout();
  EXPECT_EQ(DeletedRecord(layout), std::string(30, '/') + "\r");
  EXPECT_EQ(DataEndMarker(layout), "\\" + std::string(30, ' '));
  EXPECT_EQ(DataEndMarker(layout).size(), 31u);
  EXPECT_EQ(IndexEndMarker(layout), std::string(10, '\\'));
}

TEST(FieldLayout, RecordNumbersInEntries) {
  Layout layout = ClientLayout();
  // Three fields take six characters, so the number starts at offset 6.
  EXPECT_EQ(BuildIndexEntry(layout, {"A", "B", "C"}, 1).substr(6), "0001");
  EXPECT_EQ(BuildIndexEntry(layout, {"A", "B", "C"}, 9999).substr(6), "9999");
  EXPECT_EQ(EntryRecordNumber("SMBO020007"), 7);
  EXPECT_EQ(EntryRecordNumber("/MBO029999"), 9999);
  EXPECT_EQ(EntryRecordNumber(std::string(10, '\0')), 0);
  // The last four characters are " 7x7"; one that is not a digit makes the whole number 0.
  EXPECT_EQ(EntryRecordNumber("SMBO02 7x7"), 0);
}

TEST(FieldLayout, EndOfIndex) {
  struct Case {
    std::string entry;
    bool end;
  } cases[] = {
      {"SMBO020007", false},
      {"/MBO020007", false},              // deleted entries count
      {"\\\\\\\\\\\\\\\\\\\\", true},     // end marker
      {"\\\\\\        ", true},           // the sort's end marker
      {std::string(10, '\0'), true},      // read past the end of the file
      {"SMBO02000 ", true},               // last character below "0"
  };
  for (const Case& c : cases) EXPECT_EQ(IsIndexEnd(c.entry), c.end) << c.entry;
}

TEST(FindField, FirstFieldBeginningWithTheNameCaseCounting) {
  std::vector<FieldDef> fields = {{"NAME", 10}, {"NAMES", 5}, {"city", 8}, {"AMOUNT#", 6}};
  // NAMES begins with NAME as well, but the earlier field wins.
  EXPECT_EQ(FindField(fields, "NAME"), 0);
  EXPECT_EQ(FindField(fields, "NA"), 0);
  EXPECT_EQ(FindField(fields, "NAMES"), 1);
  EXPECT_EQ(FindField(fields, "NAMESX"), -1);
  EXPECT_EQ(FindField(fields, "CITY"), -1);
  EXPECT_EQ(FindField(fields, "ci"), 2);
  EXPECT_EQ(FindField(fields, "AMOUNT#"), 3);
  EXPECT_EQ(FindField(fields, ",NAME"), -1);
}

}  // namespace
}  // namespace kx
