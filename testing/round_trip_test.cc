// Files the export program writes, read back by the import program into a
// new database with the same fields, through the dialogues and through the
// jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/database/record_file.h"
#include "common/database/shortest_number.h"
#include "common/shell/job.h"
#include "export/database_export.h"
#include "export/kx_expor.h"
#include "import/kx_impor.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Values = std::vector<std::string>;

const std::vector<FieldDef> kFields = {{"NAME", 10}, {"CITY", 14}, {"AMOUNT#", 8}, {"NOTE", 12}, {"K", 1}};

// Values that a careless reader or writer gets wrong: commas and quotes in
// text, leading blanks, blank fields, numbers with decimals and signs,
// letters a number field takes ("dE", worth 0), a one-character field.
const std::vector<Values> kRecords = {
    {"SMITH", "BOSTON, MA", "12.50", "O\"NEIL", "A"},
    {"  LEADING", "", "-3", "\"QUOTED\"", ""},
    {"JONES", "AUSTIN", "0.25", "", "Z"},
    {"", "X,Y,Z", "dE", "5\" PIPE", "\""},
    {"LAST", "END", "1234567", "TAIL  ", "9"},
    {"TWO\"\"Q", "A\"\"B", "2", "\"\"", "\""},
};

class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSampleDatabase(m_, "A:CLIENTS", kFields, kRecords);
    // The database read back into: the same fields, no records yet.
    m_.WriteFile("A:COPY.HDR", FormatHeader(kFields, ScrambleKey{}));
    m_.WriteFile("A:COPY.INX", std::string(255, '\\'));
  }

  // Exports A:CLIENTS, imports the file into A:COPY, returns A:COPY's
  // records as values.
  std::vector<Values> RoundTrip(ExportFormat format, const std::string& format_answer, int status = 0) {
    const ExportOrder order = ReadExportOrder(m_.drives, "A:CLIENTS", layout_, ScrambleKey{}, kMaxRecords);
    const std::string file = "B:CLIENTS." + std::string(ExportExtension(format));
    m_.WriteFile(file, BuildExport(m_.drives, "A:CLIENTS", layout_, ScrambleKey{}, format, order, 0));
    EXPECT_EQ(m_.RunLines(KxImpor, "b\nclients." + std::string(ExportExtension(format)) + "\na\ncopy\n" +
                                       format_answer + "\n"),
              status);
    RecordFile data;
    RecordFile index;
    data.Open(m_.drives, "A:COPY", ".DTA", static_cast<size_t>(layout_.record_size()), ScrambleKey{});
    index.Open(m_.drives, "A:COPY", ".INX", static_cast<size_t>(layout_.entry_size), ScrambleKey{});
    std::vector<Values> records;
    const int count = CountRecords(index);
    for (int p = 1; p <= count; ++p) {
      std::string record = data.Read(EntryRecordNumber(index.Read(p)));
      EXPECT_EQ(record.back(), '\r');
      records.push_back(SplitRecord(layout_, record));
    }
    return records;
  }

  // The original records as they stand in their fields.
  std::vector<Values> Stored() const {
    std::vector<Values> stored;
    for (const Values& r : kRecords) stored.push_back(SplitRecord(layout_, JoinRecord(layout_, r)));
    return stored;
  }

  HeadlessMachine m_;
  Layout layout_ = MakeLayout(kFields);
};

TEST_F(RoundTripTest, TextGivesTheSameRecords) {
  EXPECT_EQ(RoundTrip(ExportFormat::kText, "2"), Stored());
  EXPECT_EQ(m_.ReadFile("A:COPY.DTA").substr(0, kRecords.size() * 46),
            m_.ReadFile("A:CLIENTS.DTA").substr(0, kRecords.size() * 46));
}

TEST_F(RoundTripTest, MailMergeGivesTheSameValuesWithNumbersInShortestForm) {
  std::vector<Values> expected = Stored();
  for (Values& r : expected) r[2] = FitToLength(ShortestNumber(NumericValue(r[2])), 8);
  EXPECT_EQ(expected[0][2], "12.5    ");
  EXPECT_EQ(expected[3][2], "0       ");
  EXPECT_EQ(RoundTrip(ExportFormat::kMailMerge, "1"), expected);
}

// The heading rows of a DIF file are records like any other: into text
// fields they come back as text.
TEST_F(RoundTripTest, DifGivesTheHeadingRowsThenTheSameValues) {
  std::vector<FieldDef> text_fields = kFields;
  text_fields[2].name = "AMOUNT";
  m_.WriteFile("A:COPY.HDR", FormatHeader(text_fields, ScrambleKey{}));
  std::vector<Values> expected = {
      {"NAME      ", "CITY          ", "AMOUNT# ", "NOTE        ", "K"},
      {"==========", "==============", "========", "============", "="},
  };
  for (Values r : Stored()) {
    // A number keeps its decimals, with a blank before it when not negative.
    std::string number = ShortestNumber(NumericValue(r[2]));
    r[2] = FitToLength(number[0] == '-' ? number : " " + number, 8);
    expected.push_back(r);
  }
  EXPECT_EQ(expected[2][2], " 12.5   ");
  EXPECT_EQ(expected[3][2], "-3      ");
  EXPECT_EQ(expected[4][2], " .25    ");
  EXPECT_EQ(RoundTrip(ExportFormat::kDif, "3"), expected);
}

// Into a database whose fields they name, the two heading rows (a number
// field among them) are skipped and counted, and the records come back.
TEST_F(RoundTripTest, DifSkipsTheHeadingRowsOfItsOwnFields) {
  std::vector<Values> expected;
  for (Values r : Stored()) {
    std::string number = ShortestNumber(NumericValue(r[2]));
    r[2] = FitToLength(number[0] == '-' ? number : " " + number, 8);
    expected.push_back(r);
  }
  const std::vector<Values> copied = RoundTrip(ExportFormat::kDif, "3");
  EXPECT_EQ(copied, expected);
  // The same values as the database holds.
  ASSERT_EQ(copied.size(), Stored().size());
  for (size_t i = 0; i < copied.size(); ++i) EXPECT_EQ(NumericValue(copied[i][2]), NumericValue(Stored()[i][2]));
  const std::vector<std::string> lines = m_.line_console.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Records imported: 6"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Heading rows skipped (the field names and their ruler): 2"),
            lines.end())
      << m_.line_console.transcript();
}

// Rows that only look like headings are records: a ruler missing, or names
// of other fields, stop the import at the number field as any text would.
TEST_F(RoundTripTest, DifRowsThatAreNotTheHeadingsOfItsFieldsAreRead) {
  const std::string index = m_.ReadFile("A:COPY.INX");
  const std::string dif =
      "TABLE\r\n0,1\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
      "-1,0\r\nBOT\r\n1,0\r\n\"NAME\"\r\n1,0\r\n\"CITY\"\r\n1,0\r\n\"AMOUNT#\"\r\n1,0\r\n\"NOTE\"\r\n1,0\r\n\"K\"\r\n"
      "-1,0\r\nBOT\r\n1,0\r\n\"SMITH\"\r\n1,0\r\n\"\"\r\n0,1\r\nV\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n-1,0\r\nEOD\r\n";
  m_.WriteFile("B:NAMES.DIF", dif);
  EXPECT_EQ(m_.RunLines(KxImpor, "b\nnames.dif\na\ncopy\n3\n"), 1);
  EXPECT_EQ(m_.line_console.Lines().back(),
            "Line 13 of B:NAMES.DIF: AMOUNT# 'AMOUNT#' is not a number; nothing was imported, A:COPY is unchanged.");
  EXPECT_EQ(m_.ReadFile("A:COPY.INX"), index);
}

const std::vector<FieldDef> kJobFields = {{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 8}};

// The export job's DIF file, heading rows and all, back into a database of
// the same fields: the same records, the number field's values the same.
TEST(RoundTripJob, ADifFileTheExportJobWroteComesBack) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kJobFields,
                      {{"ADAMS", "BOSTON", "12.50"}, {"BROWN", "", "-3"}, {"CLARK", "X,Y", ""}});
  WriteSampleDatabase(m, "A:COPY", kJobFields, {});
  JobResult job = m.RunJob(KxExporJob, {"A:CLIENTS", "--format", "dif", "--output", "B:"});
  ASSERT_EQ(job.status, kJobDone) << job.err;
  job = m.RunJob(KxImporJob, {"B:CLIENTS.DIF", "A:COPY", "--format", "dif"});
  ASSERT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err,
            "Heading rows skipped (the field names and their ruler): 2\nA:COPY: 3 records imported from "
            "B:CLIENTS.DIF\n");
  EXPECT_EQ(IndexedValues(m, "A:COPY", kJobFields),
            (std::vector<std::vector<std::string>>{{"ADAMS     ", "BOSTON  ", " 12.5   "},
                                                   {"BROWN     ", "        ", "-3      "},
                                                   {"CLARK     ", "X,Y     ", " 0      "}}));
}

}  // namespace
}  // namespace kx
