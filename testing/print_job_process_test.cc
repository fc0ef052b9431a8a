// kx-print's job as cron runs it: the real program in a session of its own
// with no terminal (setsid), standard input from /dev/null and no TERM. It
// prints a report to a PDF and succeeds; killed with SIGTERM while it
// writes a list file, it leaves no temporary file behind.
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

struct Started {
  pid_t pid = -1;
  int output = -1;  // its standard output and standard error
};

// Starts kx-print in the data folder `root` as cron would, with
// KX_PRINTER=pdf and the paper `paper` (empty: as the system has it).
Started StartPrintJob(const fs::path& root, const std::vector<std::string>& args, const char* paper = "") {
  const std::string program = (BinDir() / "kx-print").string();
  std::vector<char*> argv = {const_cast<char*>("kx-print")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::unsetenv("TERM");
    ::unsetenv("KX_CHAIN_FD");
    ::setenv("KX_PRINTER", "pdf", 1);
    if (*paper != '\0') ::setenv("KX_PAPER", paper, 1);
    if (::chdir(root.c_str()) == 0) ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  return {pid, fds[0]};
}

// Waits for the program's end: its wait status and what it wrote.
int Finish(const Started& started, std::string* output) {
  char buf[4096];
  ssize_t n;
  while ((n = ::read(started.output, buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
  ::close(started.output);
  int status = 0;
  ::waitpid(started.pid, &status, 0);
  return status;
}

const std::vector<FieldDef> kFields = {{"NAME", 15}, {"CITY", 10}, {"AMOUNT#", 8}};

TEST(PrintJobProcess, CronPrintsAReportToPdf) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields,
                      {{"ADAMS", "BOSTON", "12.50"}, {"BROWN", "AUSTIN", "7"}, {"CLARK", "BOSTON", "100.25"}});
  m.WriteFile("A:SALES.RPT", ":MONTHLY SALES\r\n 1\r\n 2\r\n 3\r\n");
  std::string output;
  const int status =
      Finish(StartPrintJob(m.root(), {"A:CLIENTS", "--format", "SALES", "--output", "printer"}), &output);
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
TEST(PrintJobProcess, ABadPrinterSettingIsNamed) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", kFields, {{"ADAMS", "BOSTON", "12.50"}});
  m.WriteFile("A:SALES.RPT", ":SALES\r\n 1\r\n");
  std::string output;
  const int status = Finish(
      StartPrintJob(m.root(), {"A:CLIENTS", "--format", "SALES", "--output", "printer"}, "a5"), &output);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output, "kx-print: KX_PAPER must be letter or a4, not \"a5\".\n");
}

TEST(PrintJobProcess, KilledWhileWritingAListFileLeavesNoTemporaryFile) {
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

  const Started job = StartPrintJob(m.root(), {"A:BIG", "--format", "ALL", "--output", "B:BIG"});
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
  const int status = Finish(job, &output);
  ASSERT_TRUE(stopped) << "the list file was never seen being written\n" << output;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << "the report ended before the signal came (status " << status << ")\n" << output;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(m.DrivePath('B'))) left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << "left on drive B: " << left.front();
}

}  // namespace
}  // namespace kx
