// The privacy of a database's files through every program that rewrites
// them or makes files from them: a private database (0600) stays private,
// and what is made from it (a copy, a clone, an export, a list file) is no
// more open than it, whatever the user's umask gives. Files the user may
// not write (0444) are never replaced behind the user's back.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "base/record_test_fixture.h"
#include "export/kx_expor.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "print/kx_print.h"
#include "sort/kx_sort.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "util/kx_util.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const HeadlessMachine& m, const std::string& file) {
  struct stat st;
  return ::stat(m.drives.Resolve(file).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void SetMode(const HeadlessMachine& m, const std::string& file, mode_t mode) {
  ASSERT_EQ(::chmod(m.drives.Resolve(file).c_str(), mode), 0) << file;
}

// A:CLIENTS (with smart keys and a report format), and on drive B what is
// imported or merged into it.
void ClientsAndInput(HeadlessMachine& m) {
  MakeClients(m, FiveClients());
  m.WriteFile("A:CLIENTS.KEY", "\"ADD/\"\r\n");
  m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
  m.WriteFile("B:NAMES.WS", "\"GREEN\",\"DALLAS\",75201\r\n");
  WriteSampleDatabase(m, "B:MORE", {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}}, {{"YATES", "YORK", "10001"}});
}

const std::vector<std::string> kClientFiles = {"A:CLIENTS.HDR", "A:CLIENTS.DTA", "A:CLIENTS.INX", "A:CLIENTS.KEY"};

// kx-base on A:CLIENTS, then `script`, handing over to the other programs.
std::string Base(HeadlessMachine& m, const std::string& script) {
  m.RunChain({{"KX-BASE", RunKxBase}, {"KX-PRINT", RunKxPrint}, {"KX-SORT", RunKxSort}}, "KX-BASE",
             "a{ENTER}clients{ENTER}" + script);
  m.locks.ReleaseAll();
  return m.console.Dump();
}

std::string Job(HeadlessMachine& m, const JobFunction& job, const std::vector<std::string>& args) {
  const JobResult r = m.RunJob(job, args);
  return "status " + std::to_string(r.status) + ": " + r.err;
}

struct ModeRun {
  const char* what;
  std::function<std::string(HeadlessMachine&)> run;  // what the user was told
  std::vector<std::string> made;                      // files made from A:CLIENTS
  // Where a refusal asks again, the run up to the refusal.
  std::function<std::string(HeadlessMachine&)> until_refused;
};

std::vector<ModeRun> Runs() {
  const std::string clone =
      "LIS{ENTER}CITIES{ENTER}D{ENTER}C{ENTER}Y{ENTER}CI{ENTER}6{ENTER}{ENTER}A{ENTER}TOWNS{ENTER}A{ENTER}";
  return {
      {"kx-fix", [](HeadlessMachine& m) { return m.RunLinesShown(KxFix, "A\nCLIENTS\n"); }, {}},
      {"kx-impor", [](HeadlessMachine& m) { return m.RunLinesShown(KxImpor, "B\nNAMES.WS\nA\nCLIENTS\n1\n"); }, {}},
      {"sort", [](HeadlessMachine& m) { return Job(m, KxSortJob, {"A:CLIENTS", "--key", "NAME"}); }, {}},
      {"copy", [](HeadlessMachine& m) { return Job(m, KxUtilJob, {"copy", "A:CLIENTS", "B:BACKUP"}); },
       {"B:BACKUP.HDR", "B:BACKUP.DTA", "B:BACKUP.INX", "B:BACKUP.KEY"}},
      {"merge", [](HeadlessMachine& m) { return Job(m, KxUtilJob, {"merge", "A:CLIENTS", "B:MORE"}); }, {}},
      {"clone", [clone](HeadlessMachine& m) { return Base(m, clone); }, {"A:TOWNS.HDR", "A:TOWNS.DTA", "A:TOWNS.INX"},
       [clone](HeadlessMachine& m) { return Base(m, clone.substr(0, clone.rfind("A{ENTER}"))); }},
      {"list file",
       [](HeadlessMachine& m) {
         return Base(m, "LIS{ENTER}CITIES{ENTER}D{ENTER}R{ENTER}A{ENTER}OUT{ENTER}{ENTER}A{ENTER}");
       },
       {"A:OUT.LST"}},
      {"export",
       [](HeadlessMachine& m) {
         Base(m, "");  // the context names the database, as kx-base hands it over
         m.Run(RunKxExpor, "A{ENTER}CLIENTS{ENTER}D{ENTER}B{ENTER}{ENTER}{ESC}M{ENTER}B{ENTER}{ENTER}");
         m.locks.ReleaseAll();
         return m.console.Dump();
       },
       {"B:CLIENTS.DIF", "B:CLIENTS.WS"}},
  };
}

TEST(FileModes, APrivateDatabaseStaysPrivateAndWhatIsMadeFromItToo) {
  const mode_t old_umask = ::umask(022);
  for (const ModeRun& r : Runs()) {
    SCOPED_TRACE(r.what);
    HeadlessMachine m;
    ClientsAndInput(m);
    for (const std::string& file : kClientFiles) SetMode(m, file, 0600);
    const auto before = m.DriveFiles();
    const std::string told = r.run(m);
    EXPECT_NE(m.DriveFiles(), before) << "nothing was written:\n" << told;
    for (const std::string& file : kClientFiles) EXPECT_EQ(ModeOf(m, file), 0600u) << file;
    for (const std::string& file : r.made) {
      ASSERT_TRUE(m.FileExists(file)) << file << " was not made:\n" << told;
      EXPECT_EQ(ModeOf(m, file), 0600u) << file;
    }
  }
  ::umask(old_umask);
}

// The PDF printer delivers a private database's report into the data
// folder no more open than the database (kx-print run as cron runs it).
TEST(FileModes, APdfOfAPrivateDatabasesReportIsPrivate) {
  const mode_t old_umask = ::umask(022);
  HeadlessMachine m;
  ClientsAndInput(m);
  for (const std::string& file : kClientFiles) SetMode(m, file, 0600);
  std::string output;
  const int status = FinishJobProcess(
      StartJobProcess("kx-print", m.root(), {"A:CLIENTS", "--format", "CITIES", "--output", "printer"},
                      {"KX_PRINTER=pdf"}),
      &output);
  ::umask(old_umask);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
  struct stat st;
  ASSERT_EQ(::stat((m.root() / "LPT1-0001.pdf").c_str(), &st), 0) << output;
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Files of 0444, as a user who is not root (a child process running as
// nobody), in folders the user may write: every program that would replace
// them refuses, and no file changes.
TEST(FileModes, FilesTheUserMayNotWriteAreRefusedUnchanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  const std::vector<std::string> targets = {"B:BACKUP.HDR", "B:BACKUP.DTA", "B:BACKUP.INX", "A:TOWNS.HDR",
                                            "A:TOWNS.DTA", "A:TOWNS.INX"};
  for (const ModeRun& r : Runs()) {
    if (std::string(r.what) == "list file" || std::string(r.what) == "export") continue;  // they replace nothing
    SCOPED_TRACE(r.what);
    HeadlessMachine m;
    ClientsAndInput(m);
    // What a copy or a clone would replace.
    WriteSampleDatabase(m, "B:BACKUP", {{"TOWN", 8}}, {{"LIMA"}});
    WriteSampleDatabase(m, "A:TOWNS", {{"TOWN", 8}}, {{"OSLO"}});
    for (const fs::path& folder : {m.root(), m.DrivePath('A'), m.DrivePath('B')}) {
      fs::permissions(folder, fs::perms::all);
    }
    for (const std::string& file : kClientFiles) SetMode(m, file, 0444);
    for (const std::string& file : targets) SetMode(m, file, 0444);
    const auto before = m.DriveFiles();
    const ChildResult child = RunInChild([&] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      const std::string told = r.until_refused ? r.until_refused(m) : r.run(m);
      std::fwrite(told.data(), 1, told.size(), stdout);
      std::fflush(stdout);
      ::_exit(0);
    });
    ASSERT_EQ(child.exit_status, 0) << child.output;
    const bool refused = child.output.find("read-only") != std::string::npos ||
                         child.output.find("Protected Disk") != std::string::npos;
    EXPECT_TRUE(refused) << child.output;
    EXPECT_EQ(m.DriveFiles(), before) << child.output;
    for (const std::string& file : kClientFiles) EXPECT_EQ(ModeOf(m, file), 0444u) << file;
  }
}

}  // namespace
}  // namespace kx
