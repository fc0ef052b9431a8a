/*
 * Exercises RecordFile, CountRecords and CreateDatabase on a HeadlessMachine with one drive, A.
 * Some tests look only through the class, while others compare the file's raw bytes, which shows
 * what was really stored.
 */
#include "common/record_file.h"

#include <gtest/gtest.h>

#include "testing/headless_machine.h"

namespace kx {
namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  HeadlessMachine m{"A"};
  // The fields take 15 + 10 + 5 = 30 bytes; a closing carriage return makes the record size of 31
  // used below.
  Layout layout = MakeLayout({{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}});
};

TEST_F(RecordFileTest, NewDatabaseHasNoRecordsWhateverItsEntrySize) {
  // The entry sizes come to 6, 10 and 86 bytes, so the 255 backslashes fill the first entry in
  // each case and the count stops at 0.
  for (int fields : {1, 3, 41}) {
    std::vector<FieldDef> defs(static_cast<size_t>(fields), FieldDef{"F", 1});
    CreateDatabase(m.drives, "A:NEW", defs, ScrambleKey{});
    EXPECT_EQ(m.ReadFile("A:NEW.INX"), std::string(255, '\\'));
    RecordFile index;
    index.Open(m.drives, "A:NEW", ".INX", static_cast<size_t>(2 * fields + 4), ScrambleKey{});
    EXPECT_EQ(CountRecords(index), 0) << fields << " fields";
  }
  EXPECT_FALSE(m.FileExists("A:NEW.DTA"));  // made on first open
}

// Entries are 10 bytes here. The first case holds three and then one of backslashes; the slash
// that starts its second entry is no end marker. Without a marker, the read past the end gives
// NULs, which end the count too.
TEST_F(RecordFileTest, CountStopsAtEndMarkerOrEndOfFile) {
  struct Case {
    const char* what;
    std::string bytes;
    int count;
  } cases[] = {
      {"end marker", "SMBO020001/MBO020002ABCD020003" + std::string(10, '\\'), 3},
      {"no end marker", "SMBO020001SMBO020002", 2},
      {"NUL tail", "SMBO020001" + std::string(118, '\0'), 1},
      {"empty file", "", 0},
  };
  for (const Case& c : cases) {
    m.WriteFile("A:DB.INX", c.bytes);
    RecordFile index;
    index.Open(m.drives, "A:DB", ".INX", 10, ScrambleKey{});
    EXPECT_EQ(CountRecords(index), c.count) << c.what;
  }
}

TEST_F(RecordFileTest, ReadPastEndIsNul) {
  RecordFile data;
  data.Open(m.drives, "A:DB", ".DTA", 31, ScrambleKey{});
  // Record 2 covers bytes 31 to 61, which makes the file 62 bytes long and leaves record 1 as a
  // hole.
  data.Write(2, JoinRecord(layout, {"X"}));
  EXPECT_EQ(data.Read(1), std::string(31, '\0'));  // the hole before record 2
  EXPECT_EQ(data.Read(3), std::string(31, '\0'));
  EXPECT_EQ(data.SizeBytes(), 62u);
}

TEST_F(RecordFileTest, ScrambledWriteKeepsPlainCopyAndReadsBack) {
  ScrambleKey key = DeriveKey("SECRET");
  RecordFile data;
  data.Open(m.drives, "A:DB!", ".DTA", 31, key);
  const std::string plain = JoinRecord(layout, {"SMITH", "BOSTON", "02134"});
  std::string copy = plain;
  data.Write(7, copy);
  EXPECT_EQ(copy, plain);
  EXPECT_EQ(data.Read(7), plain);
  data.Close();
  // Record 7 starts after six others, at byte 186. The carriage return at its end is stored
  // unscrambled.
  std::string stored = m.ReadFile("A:DB!.DTA").substr(6 * 31, 31);
  EXPECT_NE(stored, plain);
  EXPECT_EQ(stored.back(), '\r');
}

TEST_F(RecordFileTest, WrongSizedWriteIsRefused) {
  RecordFile data;
  data.Open(m.drives, "A:DB", ".DTA", 31, ScrambleKey{});
  EXPECT_THROW(data.Write(1, "short"), FileError);
  data.Close();
  // Opening made the file, and the refused write left it empty.
  EXPECT_EQ(m.ReadFile("A:DB.DTA"), "");
}

TEST_F(RecordFileTest, DriveNotReady) {
  RecordFile data;
  try {
    data.Open(m.drives, "B:DB", ".DTA", 31, ScrambleKey{});
    FAIL() << "opened a file on a missing drive";
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), 71);
    EXPECT_STREQ(e.what(), "Disk Not Ready");
  }
}

}  // namespace
}  // namespace kx
