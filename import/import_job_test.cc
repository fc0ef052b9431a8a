// The import program's job from the command line: an input file named by
// its path and the report of what was changed on the way in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "common/shell/job.h"
#include "import/kx_impor.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

const std::vector<FieldDef> kFields = {{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 8}};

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
  EXPECT_EQ(IndexedValues(m, "A:CLIENTS", kFields),
            (std::vector<std::vector<std::string>>{{"FOX       ", "        ", "1234.50 "},
                                                   {"A LONG NAM", "        ", "5       "}}));

  job = m.RunJob(KxImporJob, {input.string(), "A:CLIENTS", "--format", "csv", "--add", "--quiet"});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err,
            "Columns left out (no field has their name): ZIP\n"
            "Fields no column names (left blank): CITY\n"
            "Values cut to fit their field: 1, the first on line 3 (NAME)\n");
  EXPECT_EQ(IndexedValues(m, "A:CLIENTS", kFields).size(), 4u);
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

}  // namespace
}  // namespace kx
