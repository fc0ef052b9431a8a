// The import program's job from the command line: an input file named by
// its path, the report of what was changed on the way in, and a DIF file
// the export job wrote read back into a database with a number field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/field_layout.h"
#include "common/job.h"
#include "export/kx_expor.h"
#include "import/kx_impor.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

const std::vector<FieldDef> kFields = {{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 8}};

// The records of `db` in index order, each field as stored.
std::vector<std::vector<std::string>> Records(const HeadlessMachine& m, const std::string& db) {
  const Layout layout = MakeLayout(kFields);
  const std::string data = m.ReadFile(db + ".DTA");
  const std::string index = m.ReadFile(db + ".INX");
  std::vector<std::vector<std::string>> records;
  for (size_t at = 0; at + static_cast<size_t>(layout.entry_size) <= index.size();
       at += static_cast<size_t>(layout.entry_size)) {
    const std::string entry = index.substr(at, static_cast<size_t>(layout.entry_size));
    if (IsIndexEnd(entry)) break;
    const int r = EntryRecordNumber(entry);
    records.push_back(SplitRecord(layout, data.substr(static_cast<size_t>(r - 1) * layout.record_size(),
                                                      static_cast<size_t>(layout.record_size()))));
  }
  return records;
}

// A CSV file outside the drives, named by its path: what was changed on the
// way in is told on standard error even with --quiet, which leaves out
// only the summary.
TEST(ImportJob, AFileNamedByItsPathAndWhatWasChangedOnTheWayIn) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields, {});
  const std::filesystem::path input = m.root() / "new clients.csv";
  std::ofstream(input, std::ios::binary) << "NAME,ZIP,AMOUNT#\r\nFOX,1,\"1,234.50\"\r\nA LONG NAME HERE,2,5\r\n";
  JobResult job = m.RunJob(KxImporJob, {input.string(), "A:CLIENTS", "--format", "csv"});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.out, "");
  const std::string shown = input.string();
  EXPECT_EQ(job.err,
            "Columns left out (no field has their name): ZIP\n"
            "Fields no column names (left blank): CITY\n"
            "Values cut to fit their field: 1, the first on line 3 (NAME)\n"
            "A:CLIENTS: 2 records imported from " + shown + "\n");
  EXPECT_EQ(Records(m, "A:CLIENTS"), (std::vector<std::vector<std::string>>{{"FOX       ", "        ", "1234.50 "},
                                                                         {"A LONG NAM", "        ", "5       "}}));

  job = m.RunJob(KxImporJob, {input.string(), "A:CLIENTS", "--format", "csv", "--add", "--quiet"});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err,
            "Columns left out (no field has their name): ZIP\n"
            "Fields no column names (left blank): CITY\n"
            "Values cut to fit their field: 1, the first on line 3 (NAME)\n");
  EXPECT_EQ(Records(m, "A:CLIENTS").size(), 4u);
}

// Every problem on a line of its own, the last saying nothing was written.
TEST(ImportJob, ProblemsAreListedAndNothingIsWritten) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields, {{"ADAMS", "BOSTON", "1"}});
  m.WriteFile("B:IN.CSV", "NAME,AMOUNT#\r\nFOX,N/A\r\nGRAY,2\r\nHILL,12abc\r\n");
  const auto before = m.DriveFiles();
  const JobResult job = m.RunJob(KxImporJob, {"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--replace"});
  EXPECT_EQ(job.status, kJobFailed);
  EXPECT_EQ(job.err,
            "Line 2 of B:IN.CSV: AMOUNT# 'N/A' is not a number\n"
            "kx-impor: Line 4 of B:IN.CSV: AMOUNT# '12abc' is not a number; nothing was imported, A:CLIENTS is "
            "unchanged.\n");
  EXPECT_EQ(m.DriveFiles(), before);
}

// The export job's DIF file, heading rows and all, back into a database of
// the same fields: the same records, the number field's values the same.
TEST(ImportJob, ADifFileTheExportWroteComesBack) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields,
                      {{"ADAMS", "BOSTON", "12.50"}, {"BROWN", "", "-3"}, {"CLARK", "X,Y", ""}});
  WriteSampleDatabase(m, "A:COPY", kFields, {});
  JobResult job = m.RunJob(KxExporJob, {"A:CLIENTS", "--format", "dif", "--output", "B:"});
  ASSERT_EQ(job.status, kJobDone) << job.err;
  job = m.RunJob(KxImporJob, {"B:CLIENTS.DIF", "A:COPY", "--format", "dif"});
  ASSERT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err, "Heading rows skipped (the field names and their ruler): 2\nA:COPY: 3 records imported from "
                     "B:CLIENTS.DIF\n");
  EXPECT_EQ(Records(m, "A:COPY"), (std::vector<std::vector<std::string>>{{"ADAMS     ", "BOSTON  ", " 12.5   "},
                                                                      {"BROWN     ", "        ", "-3      "},
                                                                      {"CLARK     ", "X,Y     ", " 0      "}}));
}

}  // namespace
}  // namespace kx
