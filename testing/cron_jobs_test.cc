// Jobs as cron runs them: the real programs, each in a session of its own
// with no terminal (setsid), standard input from /dev/null and no TERM. A
// report and labels printed to PDF and the nightly export, each job ending
// well; a report killed with SIGTERM while it writes a list file leaves no
// temporary file behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// kx-print started as cron would, with KX_PRINTER=pdf and the paper `paper`
// (empty: as the system has it).
StartedJob StartPrintJob(const fs::path& root, const std::vector<std::string>& args, const std::string& paper = "") {
  std::vector<std::string> environment = {"KX_PRINTER=pdf"};
  if (!paper.empty()) environment.push_back("KX_PAPER=" + paper);
  return StartJobProcess("kx-print", root, args, environment);
}

const std::vector<FieldDef> kFields = {{"NAME", 15}, {"CITY", 10}, {"AMOUNT#", 8}};

TEST(CronJobs, CronPrintsAReportToPdf) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields,
                      {{"ADAMS", "BOSTON", "12.50"}, {"BROWN", "AUSTIN", "7"}, {"CLARK", "BOSTON", "100.25"}});
  m.WriteFile("A:SALES.RPT", ":MONTHLY SALES\r\n 1\r\n 2\r\n 3\r\n");
  std::string output;
  const int status =
      FinishJobProcess(StartPrintJob(m.root(), {"A:CLIENTS", "--format", "SALES", "--output", "printer"}), &output);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
  // The summary says where the job went.
  EXPECT_EQ(output, "printer: 1 page, 3 of 3 records\nPrinted to LPT1-0001.pdf\n");
  const std::string pdf = ReadAll(m.root() / "LPT1-0001.pdf");
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-") << "no PDF in the data folder";
  // The report's words are on the page.
  const std::string text_file = (m.root() / "page.txt").string();
  const std::string command = "pdftotext '" + (m.root() / "LPT1-0001.pdf").string() + "' '" + text_file + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "pdftotext (poppler-utils) is needed";
  const std::string text = ReadAll(text_file);
  for (const char* word : {"MONTHLY SALES", "CLARK", "Printed 3 of the 3 records."}) {
    EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
  }
}

// A printer setting that makes no printer fails the job with its reason.
TEST(CronJobs, ABadPrinterSettingIsNamed) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields, {{"ADAMS", "BOSTON", "12.50"}});
  m.WriteFile("A:SALES.RPT", ":SALES\r\n 1\r\n");
  std::string output;
  const int status = FinishJobProcess(
      StartPrintJob(m.root(), {"A:CLIENTS", "--format", "SALES", "--output", "printer"}, "a5"), &output);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output, "kx-print: KX_PAPER must be letter or a4, not \"a5\".\n");
}

TEST(CronJobs, KilledWhileWritingAListFileLeavesNoTemporaryFile) {
  HeadlessMachine m;
  // The largest database: 9,998 records of 41 fields of 65 characters, so
  // that the report is still being written when the signal comes.
  std::vector<FieldDef> fields;
  std::string format = ":EVERYTHING\r\n";
  for (int f = 1; f <= 41; ++f) {
    fields.push_back({"F" + std::to_string(f), 65});
    format += " " + std::to_string(f) + "\r\n";
  }
  std::vector<std::vector<std::string>> records(9998, std::vector<std::string>(41));
  for (size_t r = 0; r < records.size(); ++r) {
    for (size_t f = 0; f < 41; ++f) {
      records[r][f] = "RECORD " + std::to_string(r + 1) + " FIELD " + std::to_string(f + 1);
    }
  }
  WriteSampleDatabase(m, "A:BIG", fields, records);
  m.WriteFile("A:ALL.RPT", format);

  const StartedJob job = StartPrintJob(m.root(), {"A:BIG", "--format", "ALL", "--output", "B:BIG"});
  ASSERT_GT(job.pid, 0);
  // Stopped as soon as its list file is being written.
  bool stopped = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!stopped && std::chrono::steady_clock::now() < give_up) {
    for (const auto& e : fs::directory_iterator(m.DrivePath('B'))) {
      if (e.path().filename().string().starts_with("BIG.LST.new~")) {
        stopped = ::kill(job.pid, SIGTERM) == 0;
        break;
      }
    }
    if (!stopped) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::string output;
  const int status = FinishJobProcess(job, &output);
  ASSERT_TRUE(stopped) << "the list file was never seen being written\n" << output;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << "the report ended before the signal came (status " << status << ")\n" << output;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(m.DrivePath('B'))) left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << "left on drive B: " << left.front();
}

TEST(CronJobs, LabelsGoOntoANamedSheetInAPdf) {
  HeadlessMachine m;
  std::string list;
  for (const char* name : {"ADAMS", "BROWN", "CLARK"}) list += std::string(name) + "\r\nBOSTON\r\n\r\n";
  m.WriteFile("B:LABELS.LST", list);
  std::string output;
  const int status = FinishJobProcess(
      StartJobProcess("kx-label", m.root(), {"B:LABELS", "--sheet", "5160", "--first-place", "4"}, {"KX_PRINTER=pdf"}),
      &output);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
  EXPECT_EQ(output, "B:LABELS.LST: 1 copy printed on sheet 5160\nPrinted to LPT1-0001.pdf\n");
  EXPECT_EQ(ReadAll(m.root() / "LPT1-0001.pdf").substr(0, 5), "%PDF-");
}

// The nightly export: quiet when all is well, the file on drive B whole,
// and nothing else left there.
TEST(CronJobs, TheNightlyExportWritesItsFileAndSaysNothing) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields,
                      {{"ADAMS", "BOSTON, MA", "12.50"}, {"BROWN", "AUSTIN", ""}, {"CLARK", "BOSTON", "100.25"}});
  std::string output;
  const int status = FinishJobProcess(
      StartJobProcess("kx-expor", m.root(), {"A:CLIENTS", "--format", "csv", "--output", "B:", "--quiet"}, {}),
      &output);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
  EXPECT_EQ(output, "");
  EXPECT_EQ(m.ReadFile("B:CLIENTS.CSV"),
            "NAME,CITY,AMOUNT#\r\nADAMS,\"BOSTON, MA\",12.5\r\nBROWN,AUSTIN,\r\nCLARK,BOSTON,100.25\r\n");
  std::vector<std::string> on_b;
  for (const auto& e : fs::directory_iterator(m.DrivePath('B'))) on_b.push_back(e.path().filename().string());
  EXPECT_EQ(on_b, std::vector<std::string>{"CLIENTS.CSV"});
}

}  // namespace
}  // namespace kx
