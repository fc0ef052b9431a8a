/*
 * Runs RecordFile against real files on a test machine, comparing what it reads back with the
 * bytes on the drive. The small tests cover counting, reading past the end, scrambling and
 * refusals; the long one mixes reads and writes over several blocks and checks them against a
 * model in memory. Files are closed before their bytes are compared.
 */
#include "common/database/record_file.h"

#include <gtest/gtest.h>

#include "testing/headless_machine.h"

namespace kx {
namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  // Only drive A exists, so B: serves as the drive not ready.
  HeadlessMachine m{"A"};
  // The fields take 15 + 10 + 5 = 30 bytes and a closing carriage return makes 31, the record size
  // used throughout.
  Layout layout = MakeLayout({{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}});
};

TEST_F(RecordFileTest, NewDatabaseHasNoRecordsWhateverItsEntrySize) {
  // Entries of 2 * fields + 4 bytes are 6, 10 and 86 long here. All fit within the 255
  // backslashes, so the first entry is an end marker in each case.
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

// Entries are 10 bytes long. The second one of the first case begins with a slash and still
// counts; only the backslashes after the third end it. In the NUL tail the second entry is all NUL
// and ends the count at 1.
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
  // Writing record 2 of an empty file makes it 2 * 31 = 62 bytes long; the size check at the end
  // shows that reading record 3 did not extend it.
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
  // Taken while the file is open, to be compared later with the bytes read from the drive after
  // Close.
  const std::string read_stored = data.ReadStored(7);
  EXPECT_EQ(data.ReadStored(8), std::string(31, '\0')) << "past the end";
  data.Close();
  // Record 7 starts after six records, at byte 6 * 31 = 186.
  std::string stored = m.ReadFile("A:DB!.DTA").substr(6 * 31, 31);
  EXPECT_NE(stored, plain);
  // The closing carriage return is left unscrambled.
  EXPECT_EQ(stored.back(), '\r');
  EXPECT_EQ(read_stored, stored) << "the bytes as the file holds them";
}

TEST_F(RecordFileTest, WrongSizedWriteIsRefused) {
  RecordFile data;
  data.Open(m.drives, "A:DB", ".DTA", 31, ScrambleKey{});
  EXPECT_THROW(data.Write(1, "short"), FileError);
  data.Close();
  // Opening did create the file; the refused write added nothing to it.
  EXPECT_EQ(m.ReadFile("A:DB.DTA"), "");
}

// Reads come from blocks of many records: a mix of reads and writes over
// several blocks, past the end of the file and into a hole, must read back
// exactly what was written, in the plain and the scrambled database, and
// leave the file holding exactly those records.
TEST_F(RecordFileTest, ReadsAgreeWithWritesAcrossBlocks) {
  constexpr size_t kSize = 31;
  constexpr int kInitial = 5000;  // a block holds about 2,100 records of 31 bytes
  for (const char* code : {"", "SECRET"}) {
    SCOPED_TRACE(*code ? "scrambled" : "plain");
    const ScrambleKey key = DeriveKey(code);
    // Slot 0 is a filler, so that a record's number is its index.
    std::vector<std::string> model(1, "");  // model[r]: plain record r
    std::string bytes;
    for (int r = 1; r <= kInitial; ++r) {
      std::string record = JoinRecord(layout, {"N" + std::to_string(r), "C", "Z"});
      model.push_back(record);
      // The model already has its plain copy; from here on `record` is the scrambled form for the
      // file.
      Scramble(record, static_cast<uint16_t>(r), key);
      bytes += record;
    }
    m.WriteFile("A:DB.DTA", bytes);
    RecordFile data;
    data.Open(m.drives, "A:DB", ".DTA", kSize, key);
    auto write = [&](int r, const std::string& name) {
      std::string record = JoinRecord(layout, {name});
      data.Write(r, record);
      // Records skipped by a write beyond the end become NUL in the model, as the hole in the file
      // does.
      if (model.size() <= static_cast<size_t>(r)) model.resize(static_cast<size_t>(r) + 1, std::string(kSize, '\0'));
      model[static_cast<size_t>(r)] = record;
    };
    auto expect = [&](int r) {
      std::string want = static_cast<size_t>(r) < model.size() ? model[static_cast<size_t>(r)] : std::string(kSize, '\0');
      EXPECT_EQ(data.Read(r), want) << "record " << r;
    };
    expect(1);             // reads the first block
    write(2, "IN READ BLOCK");
    expect(2);
    // Record 4000 lies in the second block, 2115 to 4228, which is not loaded yet. The write
    // reaches the file only, and the read after it must bring the new bytes in.
    write(4000, "NOT YET READ");
    expect(4000);
    expect(2114);          // the edges of the first two blocks
    expect(2115);
    expect(kInitial);
    // Record 5003 falls in the third block, loaded by the read of record 5000 just before, so the
    // write must patch NUL bytes already held in memory.
    write(kInitial + 3, "PAST THE END");  // leaves a hole of two records
    expect(kInitial + 1);
    expect(kInitial + 3);
    expect(kInitial + 4);
    write(kInitial + 1, "IN THE HOLE");
    expect(kInitial + 1);
    data.Reopen();         // blocks read again from the file
    for (int r : {1, 2, 2114, 4000, kInitial + 1, kInitial + 2, kInitial + 3}) expect(r);
    expect(9999);
    expect(10001);         // beyond any block: read on its own
    data.Close();

    std::string stored = m.ReadFile("A:DB.DTA");
    // The highest record written is 5003, so the file must hold exactly 5003 * 31 = 155,093 bytes.
    ASSERT_EQ(stored.size(), (model.size() - 1) * kSize);
    for (size_t r = 1; r < model.size(); ++r) {
      std::string plain = stored.substr((r - 1) * kSize, kSize);
      // Record 5002 was never written and so never scrambled; its NUL bytes are compared as they
      // are.
      if (plain.find_first_not_of('\0') != std::string::npos) Unscramble(plain, static_cast<uint16_t>(r), key);
      EXPECT_EQ(plain, model[r]) << "stored record " << r;
    }
  }
}

TEST_F(RecordFileTest, DriveNotReady) {
  RecordFile data;
  try {
    data.Open(m.drives, "B:DB", ".DTA", 31, ScrambleKey{});
    FAIL() << "opened a file on a missing drive";
  } catch (const FileError& e) {
    // The number and the text are both checked, since callers can see either through FileError.
    EXPECT_EQ(e.number(), 71);
    EXPECT_STREQ(e.what(), "Disk Not Ready");
  }
}

}  // namespace
}  // namespace kx
