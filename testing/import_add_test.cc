// Importing into a database that holds records: on a terminal the user
// chooses to add the new records after them or to replace them; from a pipe
// the import replaces them, as it always has.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/database/header_file.h"
#include "common/database/record_file.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Lines = std::vector<std::string>;
using Values = std::vector<std::string>;

const std::vector<FieldDef> kFields = {{"NAME", 8}, {"CITY", 8}, {"AMOUNT#", 6}};
// A record takes 8 + 8 + 6 bytes for the fields and one more, 23 in all; an index entry takes 10:
// two characters of each field and a four-digit record number.
const Layout kLayout = MakeLayout(kFields);
const size_t kRecordSize = static_cast<size_t>(kLayout.record_size());

// The records in index order, through the index as every program reads it.
std::vector<Values> IndexedRecords(const HeadlessMachine& m, const std::string& db, const std::string& code = "") {
  // Walks the index by position and follows each live entry to its record, so the result shows the
  // index order, not the order in the data file. On the way it checks that the entry is what
  // BuildIndexEntry makes of the record it points to.
  RecordFile data, index;
  data.OpenReadOnly(m.drives, db, ".DTA", static_cast<size_t>(kLayout.record_size()), DeriveKey(code));
  index.OpenReadOnly(m.drives, db, ".INX", static_cast<size_t>(kLayout.entry_size), DeriveKey(code));
  std::vector<Values> records;
  for (int p = 1, n = CountRecords(index); p <= n; ++p) {
    const std::string entry = index.Read(p);
    if (IsDeletedEntry(entry)) continue;
    const std::string record = data.Read(EntryRecordNumber(entry));
    EXPECT_EQ(entry, BuildIndexEntry(kLayout, SplitRecord(kLayout, record), EntryRecordNumber(entry))) << p;
    Values values;
    // Trailing blanks are cut off. For a blank value find_last_not_of gives npos, and npos + 1
    // wraps to 0, which leaves an empty string.
    for (const std::string& v : SplitRecord(kLayout, record)) values.push_back(v.substr(0, v.find_last_not_of(' ') + 1));
    records.push_back(values);
  }
  return records;
}

// Numbered("OLD", 1, 10) gives OLD1 to OLD10, with the word CITY as the city and the record's own
// number as the amount.
std::vector<Values> Numbered(const std::string& prefix, int first, int count) {
  std::vector<Values> records;
  for (int i = first; i < first + count; ++i) records.push_back({prefix + std::to_string(i), "CITY", std::to_string(i)});
  return records;
}

std::string CsvOf(const std::vector<Values>& records) {
  std::string csv = "NAME,CITY,AMOUNT#\r\n";
  for (const Values& r : records) csv += r[0] + "," + r[1] + "," + r[2] + "\r\n";
  return csv;
}

std::vector<int> InOrder(int count) {
  std::vector<int> order;
  for (int i = 1; i <= count; ++i) order.push_back(i);
  return order;
}

// Starts from ten old records in A:CLIENTS and five new ones in B:NEW.CSV. The data and index
// bytes are kept after the setup, as the yardstick for what an import changed or left alone.
class AddOrReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    m_.line_console.set_input_terminal(true);
    WriteSampleDatabase(m_, "A:CLIENTS", kFields, Numbered("OLD", 1, 10), "", InOrder(10));
    m_.WriteFile("B:NEW.CSV", CsvOf(Numbered("NEW", 1, 5)));
    data_ = m_.ReadFile("A:CLIENTS.DTA");
    index_ = m_.ReadFile("A:CLIENTS.INX");
  }
  // The first five lines choose the input drive and file, the database drive and name, and format
  // 4, CSV; `answers` goes to the question after them.
  int Run(const std::string& answers) { return m_.RunLines(KxImpor, "b\nnew.csv\na\nclients\n4\n" + answers); }
  Lines From(const std::string& start) const {
    const Lines all = m_.line_console.Lines();
    // Skips to the first line that begins with `start`; the result is empty when no line does.
    size_t i = 0;
    while (i < all.size() && all[i].rfind(start, 0) != 0) ++i;
    return Lines(all.begin() + static_cast<long>(i), all.end());
  }
  void ExpectUnchanged() const {
    EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), data_);
    EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), index_);
    // The count catches a file left behind on drive A that the two byte comparisons would miss.
    EXPECT_EQ(m_.drives.ListFiles('A').size(), 3u);
  }

  HeadlessMachine m_;
  std::string data_;
  std::string index_;
};

const char kQuestion[] = "A:CLIENTS holds 10 records. Add the new ones after them, or Replace them? (A,R):";

// Ten records and five added make fifteen, in order; the new records go over
// the old end marker and their entries after the last entry, and the repair
// program then finds nothing to mend.
TEST_F(AddOrReplace, AddKeepsEveryRecord) {
  ASSERT_EQ(Run("a\n"), 0) << m_.line_console.transcript();
  // The console shows a typed answer behind its question, so the expected line is kQuestion with
  // "a" added.
  EXPECT_EQ(From("A:CLIENTS holds"),
            (Lines{std::string(kQuestion) + "a", "", "Processing the data...", "", "File B:NEW.CSV",
                   "successfully imported into ", "database A:CLIENTS", "", "Records imported: 5",
                   "Added after the 10 records there: A:CLIENTS holds 15 records.", ""}));
  std::vector<Values> expected = Numbered("OLD", 1, 10);
  for (const Values& v : Numbered("NEW", 1, 5)) expected.push_back(v);
  EXPECT_EQ(IndexedRecords(m_, "A:CLIENTS"), expected);
  std::string new_data;
  for (const Values& v : Numbered("NEW", 1, 5)) new_data += JoinRecord(kLayout, v);
  // The old records fill 10 * 23 = 230 bytes; the new ones begin right there, where the old end
  // marker was, and a new marker follows the fifteenth.
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), data_.substr(0, 10 * kRecordSize) + new_data + DataEndMarker(kLayout));
  const std::string index = m_.ReadFile("A:CLIENTS.INX");
  EXPECT_EQ(index.substr(0, 10 * 10), index_.substr(0, 10 * 10));
  // "NECI1 0011" is NE, CI and "1 " from NEW1, CITY and 1, then record number 11. A backslash
  // padded to ten bytes ends the index.
  EXPECT_EQ(index.substr(10 * 10), "NECI1 0011NECI2 0012NECI3 0013NECI4 0014NECI5 0015\\         ");

  const std::string data = m_.ReadFile("A:CLIENTS.DTA");
  ASSERT_EQ(m_.RunLines(KxFix, "a\nclients\n"), 0);
  const Lines fixed = m_.line_console.Lines();
  EXPECT_NE(std::find(fixed.begin(), fixed.end(), "No fixes were necessary"), fixed.end());
  EXPECT_NE(std::find(fixed.begin(), fixed.end(), " 15 index records created."), fixed.end());
  // The comparison stops after the fifteen records, and below after the fifteen entries; what
  // follows them is left out.
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA").substr(0, 15 * kRecordSize), data.substr(0, 15 * kRecordSize));
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX").substr(0, 15 * 10), index.substr(0, 15 * 10));
}

// In a protected database with a deleted record and a sorted index, each new
// record and entry is scrambled with its own number.
TEST(AddToProtected, AfterTheLastRecordAndTheLastEntry) {
  HeadlessMachine m;
  m.line_console.set_input_terminal(true);
  // Record 2 is the deleted one. The index lists records 3, 4, 2, 1, that is ANT, BEE, the deleted
  // entry and CAT, so index order and record order differ.
  WriteSampleDatabase(m, "A:PAY!", kFields, {{"CAT", "X", "1"}, {}, {"ANT", "Y", "2"}, {"BEE", "Z", "3"}}, "OPEN",
                      {3, 4, 2, 1});
  m.WriteFile("B:NEW.CSV", "NAME,AMOUNT#\r\nDOG,4\r\nEEL,5\r\n");
  ASSERT_EQ(m.RunLines(KxImpor, "b\nnew.csv\na\npay!\nOPEN\n4\na\n"), 0) << m.line_console.transcript();
  // There are four record places, but the deleted one is not counted.
  EXPECT_NE(m.line_console.transcript().find("A:PAY! holds 3 records. Add"), std::string::npos);
  EXPECT_EQ(IndexedRecords(m, "A:PAY!", "OPEN"),
            (std::vector<Values>{{"ANT", "Y", "2"}, {"BEE", "Z", "3"}, {"CAT", "X", "1"}, {"DOG", "", "4"},
                                 {"EEL", "", "5"}}));
  RecordFile data, index;
  data.OpenReadOnly(m.drives, "A:PAY!", ".DTA", kRecordSize, DeriveKey("OPEN"));
  index.OpenReadOnly(m.drives, "A:PAY!", ".INX", 10, DeriveKey("OPEN"));
  // The new records take numbers 5 and 6; the place of deleted record 2 is not filled. CITY is
  // blank because the input has no such column.
  EXPECT_EQ(data.Read(5), JoinRecord(kLayout, {"DOG", "", "4"}));
  EXPECT_EQ(data.Read(7), DataEndMarker(kLayout));
  EXPECT_EQ(index.Read(5), "DO  4 0005");
  EXPECT_EQ(index.Read(7)[0], '\\');
  // Read without the key, the fifth record's bytes, from offset 4 * 23 = 92, must not be the plain
  // text.
  EXPECT_NE(m.ReadFile("A:PAY!.DTA").substr(4 * kRecordSize, kRecordSize), JoinRecord(kLayout, {"DOG", "", "4"}));
  ASSERT_EQ(m.RunLines(KxFix, "a\npay!\nOPEN\n"), 0);
  const Lines fixed = m.line_console.Lines();
  EXPECT_NE(std::find(fixed.begin(), fixed.end(), "No fixes were necessary"), fixed.end());
}

TEST_F(AddOrReplace, ReplaceAsEver) {
  ASSERT_EQ(Run("r\n"), 0);
  EXPECT_EQ(IndexedRecords(m_, "A:CLIENTS"), Numbered("NEW", 1, 5));
  // Five new records and the end marker: 6 * 23 = 138 bytes.
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA").size(), 6 * kRecordSize);
}

TEST_F(AddOrReplace, OtherAnswersAskAgainAndAnEmptyOneWritesNothing) {
  // Neither "x" nor the word "add" counts as a choice; the empty line ends the program with status
  // 1.
  EXPECT_EQ(Run("x\nadd\n\n"), 1);
  EXPECT_EQ(From("A:CLIENTS holds"),
            (Lines{std::string(kQuestion) + "x", std::string(kQuestion) + "add", kQuestion,
                   "No choice made; nothing was imported, A:CLIENTS is unchanged."}));
  ExpectUnchanged();
  // The input ended at the question.
  EXPECT_EQ(Run(""), 1);
  EXPECT_EQ(m_.line_console.Lines().back(), "No answer: nothing was imported.");
  ExpectUnchanged();
}

// From a pipe nothing is asked: the records are replaced, as scripts expect.
TEST_F(AddOrReplace, APipedImportReplaces) {
  m_.line_console.set_input_terminal(false);
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(m_.line_console.transcript().find("Add the new ones"), std::string::npos);
  EXPECT_EQ(IndexedRecords(m_, "A:CLIENTS"), Numbered("NEW", 1, 5));
}

// The index numbers at most 9,999 records: 9,998 and 2 more are refused
// before anything is written, 9,998 and 1 more fill it.
TEST(AddToFull, TheTotalMayNotPass9999) {
  HeadlessMachine m;
  m.line_console.set_input_terminal(true);
  WriteSampleDatabase(m, "A:CLIENTS", kFields, Numbered("R", 1, 9998), "", InOrder(9998));
  const std::string data = m.ReadFile("A:CLIENTS.DTA"), index = m.ReadFile("A:CLIENTS.INX");
  m.WriteFile("B:NEW.CSV", CsvOf(Numbered("NEW", 1, 2)));
  // 9998 + 2 = 10000 would need a fifth digit, while an entry has four for the record number.
  EXPECT_EQ(m.RunLines(KxImpor, "b\nnew.csv\na\nclients\n4\na\n"), 1);
  EXPECT_EQ(m.line_console.Lines().back(),
            "A:CLIENTS has room for 1 more record (9999 in all), B:NEW.CSV holds 2; nothing was imported, A:CLIENTS "
            "is unchanged.");
  EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), data);
  EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), index);

  m.WriteFile("B:NEW.CSV", CsvOf(Numbered("NEW", 1, 1)));
  EXPECT_EQ(m.RunLines(KxImpor, "b\nnew.csv\na\nclients\n4\na\n"), 0);
  RecordFile records;
  records.OpenReadOnly(m.drives, "A:CLIENTS", ".INX", 10, ScrambleKey{});
  EXPECT_EQ(CountRecords(records), 9999);
  EXPECT_EQ(records.Read(9999), "NECI1 9999");
}

// A database without records asks nothing.
TEST(AddOrReplaceNotAsked, WhenTheDatabaseHoldsNoRecords) {
  HeadlessMachine m;
  m.line_console.set_input_terminal(true);
  // Both records are deleted, so there is no live record to add after.
  WriteSampleDatabase(m, "A:CLIENTS", kFields, {{}, {}});
  m.WriteFile("B:NEW.CSV", CsvOf(Numbered("NEW", 1, 1)));
  ASSERT_EQ(m.RunLines(KxImpor, "b\nnew.csv\na\nclients\n4\n"), 0);
  EXPECT_EQ(m.line_console.transcript().find("Add the new ones"), std::string::npos);
  EXPECT_EQ(IndexedRecords(m, "A:CLIENTS"), Numbered("NEW", 1, 1));
}

}  // namespace
}  // namespace kx
