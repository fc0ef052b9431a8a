// The export program's job from the command line: where the file goes
// (a drive, a path, standard output), what it says, and the count of the
// cell file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/shell/job.h"
#include "export/export_test_fixture.h"
#include "export/kx_expor.h"
#include "platform/text/text_charset.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Standard output gets the file in the locale's character set, and the
// summary names where it went.
TEST(ExportJob, WritesToStandardOutputInTheLocalesCharacterSet) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CAFES", kClientFields, {{"CAF\x82", "1.5"}, {"BAR", ""}}, "", {2, 1});
  m.platform.text_charset = TextCharset::kUtf8;
  const JobResult job = m.RunJob(KxExporJob, {"A:CAFES", "--format", "csv"});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.out, Lines({"NAME,AMT#", "BAR,", "CAF\xC3\xA9,1.5"}));
  EXPECT_EQ(job.err, "standard output: 2 records\n");
  EXPECT_FALSE(m.FileExists("A:CAFES.CSV"));
}

// The cell file's last line carries the index's entries, the deleted one
// included, as the main program hands its count over; the summary counts
// the records written.
TEST(ExportJob, TheCellFileCountsWhatTheMainProgramCounts) {
  HeadlessMachine m;
  WriteClients(m);
  const JobResult job = m.RunJob(KxExporJob, {"A:CLIENTS", "--format", "cells", "--output", "B:"});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err, "B:CLIENTS.VC: 3 records\n");
  const std::string cells = m.ReadFile("B:CLIENTS.VC");
  EXPECT_TRUE(cells.ends_with("/X>A1:>C4:\r\n")) << cells;
}

// A file of the user's own, outside the drives: written whole, no more open
// than the database's data file; a folder under that name is refused and
// left as it is.
TEST(ExportJob, AFileOutsideTheDrivesIsNoMoreOpenThanTheData) {
  HeadlessMachine m;
  WriteClients(m);
  fs::permissions(m.DrivePath('A') / "CLIENTS.DTA", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path out = m.root() / "clients.txt";
  JobResult job = m.RunJob(KxExporJob, {"A:CLIENTS", "--format", "text", "--output", out.string(), "--quiet"});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(job.err, "");
  EXPECT_EQ(job.out, "");
  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string text(static_cast<size_t>(st.st_size), '\0');
  std::FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
  std::fclose(f);
  EXPECT_EQ(text, Lines({"ADAMS 0.25 ", "BAKER      ", "SMITH 12.50"}));

  const fs::path folder = m.root() / "folder.csv";
  fs::create_directory(folder);
  job = m.RunJob(KxExporJob, {"A:CLIENTS", "--format", "csv", "--output", folder.string()});
  EXPECT_EQ(job.status, kJobFailed);
  EXPECT_NE(job.err.find("folder.csv: Not a Regular File; nothing was written"), std::string::npos) << job.err;
  EXPECT_TRUE(fs::is_directory(folder));
}

// A path that is one of the database's own files (here its data file, by
// the drive folder's path) is refused: the export would take the place of
// the records it was made from.
TEST(ExportJob, NeverOverTheDatabasesOwnFiles) {
  HeadlessMachine m;
  WriteClients(m);
  const auto before = m.DriveFiles();
  for (const char* file : {"CLIENTS.DTA", "CLIENTS.INX", "CLIENTS.HDR"}) {
    const fs::path own = m.DrivePath('A') / file;
    const JobResult job = m.RunJob(KxExporJob, {"A:CLIENTS", "--format", "csv", "--output", own.string()});
    EXPECT_EQ(job.status, kJobFailed) << file;
    EXPECT_NE(job.err.find(" is a file of A:CLIENTS; nothing was written"), std::string::npos) << job.err;
  }
  EXPECT_EQ(m.DriveFiles(), before);
}

// A protected database opens with the code from a file, and the file is
// the plain records.
TEST(ExportJob, AProtectedDatabaseWithItsCodeFromAFile) {
  HeadlessMachine m;
  WriteClients(m, "A:PAY!", "Secret1");
  const JobResult job = m.RunJob(
      KxExporJob, {"A:PAY!", "--format", "mailmerge", "--output", "B:", "--code-file", WriteCodeFile(m, "Secret1").string()});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_EQ(m.ReadFile("B:PAY!.WS"), Lines({"\"ADAMS\",.25", "\"BAKER\",0", "\"SMITH\",12.5"}));
}

}  // namespace
}  // namespace kx
