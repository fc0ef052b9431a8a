// Real programs ended by a signal while a temporary file of theirs is on the
// drive (a new database file, a list file the full disk refused, the sort's
// work file): the file goes with them.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/record_test_fixture.h"
#include "common/database/field_layout.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "testing/terminal_fixture.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

// Names of the drive folder that are temporary files ("NAME.EXT.new~...",
// or "NAME.EXT.cmt~..." of a database commit).
std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(".new~") != std::string::npos || name.find(".cmt~") != std::string::npos) names.push_back(name);
  }
  return names;
}

// The program run by the pane's shell.
int ProgramPid(TerminalSession& term) {
  const int shell = std::atoi(RunCommand(term.QueryCommand("#{pane_pid}")).c_str());
  if (shell <= 0) return -1;
  const std::string children =
      ReadAll("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  return std::atoi(children.c_str());
}

// An import interrupted while it writes the new data and index files.
TEST(LeftoverFiles, AnInterruptedImportLeavesNoTemporaryFile) {
  const std::filesystem::path program = BinDir() / "kx-impor";
  ASSERT_TRUE(std::filesystem::exists(program));
  HeadlessMachine m;
  // Ten fields of 65: 650 bytes a record, so that the files take a while.
  std::vector<FieldDef> fields;
  for (int i = 1; i <= 10; ++i) fields.push_back({"F" + std::to_string(i), 65});
  WriteSampleDatabase(m, "A:IMP", fields, {{std::string(65, 'O')}});
  std::string input;
  for (int r = 1; r <= 9998; ++r) {
    char line[16];
    std::snprintf(line, sizeof line, "R%05d", r);
    input += std::string(line) + std::string(650 - 6, 'x') + "\r\n";
  }
  m.WriteFile("B:IN.TXT", input);
  const std::string before = m.ReadFile("A:IMP.DTA");

  bool caught = false;
  for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
    int answers[2];
    ASSERT_EQ(::pipe(answers), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(answers[0], STDIN_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::close(answers[1]);
      if (::chdir(m.root().c_str()) == 0) ::execl(program.c_str(), "kx-impor", nullptr);
      ::_exit(127);
    }
    ::close(answers[0]);
    const std::string typed = "b\nin.txt\na\nimp\n2\n";
    ASSERT_EQ(::write(answers[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ::close(answers[1]);
    int status = 0;
    for (;;) {
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      if (!Temporaries(m.DrivePath('A')).empty()) {
        caught = true;
        ::kill(pid, SIGINT);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        break;
      }
    }
    if (!caught) {
      // Finished first: start over from the database as it was.
      m.WriteFile("A:IMP.DTA", before);
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  }
  ASSERT_TRUE(caught) << "the import always finished before the signal";
  EXPECT_EQ(Temporaries(m.DrivePath('A')), std::vector<std::string>{});
  EXPECT_EQ(m.ReadFile("A:IMP.DTA"), before);
}

// Runs on the drives of a headless machine, which its destructor removes.
class LeftoverFilesTerminal : public TerminalTest {
 protected:
  // The main program's first questions answered with A:CLIENTS.
  void OpenClients(TerminalSession& term) {
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    Answer(term, {"a", "clients"});
    ASSERT_TRUE(term.WaitFor("Your Command:")) << term.Screen();
  }
  void Answer(TerminalSession& term, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      term.Line(line);
    }
  }
  HeadlessMachine m_;
};

// A terminal closed while the sort's work file is open.
TEST_F(LeftoverFilesTerminal, AHangUpDuringTheSortRemovesItsWorkFile) {
  MakeClients(m_, FiveClients());
  TerminalSession term(m_.root(), (BinDir() / "kx-base").string());
  OpenClients(term);
  term.Line("SOR");
  ASSERT_TRUE(term.WaitFor("SORT FIELD # 1:")) << term.Screen();
  // No field: the work file is made and stays open while the questions
  // start again.
  Answer(term, {"", "A"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(term.WaitFor("SORT FIELD # 1:")) << term.Screen();
  ASSERT_TRUE(std::filesystem::exists(m_.DrivePath('A') / "SORTWORK.$$$"));
  const int pid = ProgramPid(term);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGHUP), 0);
  ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
  EXPECT_FALSE(std::filesystem::exists(m_.DrivePath('A') / "SORTWORK.$$$"));
}

// A terminal closed at the full-disk question of a report to the disk: the
// partial list file would otherwise keep the disk full. The disk is made
// full by a file size limit of 1 KB (its signal ignored, as a full disk
// sends none).
TEST_F(LeftoverFilesTerminal, AHangUpAtTheFullDiskQuestionRemovesThePartialListFile) {
  std::vector<Client> clients;
  for (int i = 1; i <= 200; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%04d", i);
    clients.push_back({name, std::string("C") + (name + 1), "00000"});
  }
  MakeClients(m_, clients);
  m_.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
  TerminalSession term(m_.root(), "bash -c \"trap '' XFSZ; ulimit -f 1; exec " + (BinDir() / "kx-base").string() + "\"");
  OpenClients(term);
  Answer(term, {"LIS", "CITIES", "D", "R", "A", "OUT", "", "A"});
  ASSERT_TRUE(term.WaitFor("Make output device ready")) << term.Screen();
  ASSERT_EQ(Temporaries(m_.DrivePath('A')).size(), 1u);
  const int pid = ProgramPid(term);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGHUP), 0);
  ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
  EXPECT_EQ(Temporaries(m_.DrivePath('A')), std::vector<std::string>{});
  EXPECT_FALSE(m_.FileExists("A:OUT.LST"));
}

// True once the process `pid` has ended (gone, or a zombie nobody reaped
// yet), waiting up to a minute (a sanitized build checks its memory for
// leaks on its way out, which takes a while on a busy machine).
bool Ended(int pid) {
  for (int i = 0; i < 1200; ++i) {
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    if (stat.empty() || (paren != std::string::npos && stat.compare(paren + 2, 1, "Z") == 0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The terminal itself closed (its window shut, the tmux session killed) at
// the full-disk question of a list file that kx-print is writing: the run
// ends as it would for its hang-up, and no temporary file is left.
TEST_F(LeftoverFilesTerminal, ClosingTheTerminalAtTheFullDiskQuestionLeavesNoTemporaryFile) {
  std::vector<Client> clients;
  for (int i = 1; i <= 200; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%04d", i);
    clients.push_back({name, std::string("C") + (name + 1), "00000"});
  }
  MakeClients(m_, clients);
  m_.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
  TerminalSession term(m_.root(), "bash -c \"trap '' XFSZ; ulimit -f 1; exec " + (BinDir() / "kx-base").string() + "\"");
  OpenClients(term);
  Answer(term, {"LIS", "CITIES", "D", "R", "A", "OUT", "", "A"});
  ASSERT_TRUE(term.WaitFor("Make output device ready")) << term.Screen();
  ASSERT_EQ(Temporaries(m_.DrivePath('A')).size(), 1u);
  const int pid = ProgramPid(term);
  ASSERT_GT(pid, 0);
  term.Close();
  ASSERT_TRUE(Ended(pid)) << "kx-print still runs without its terminal: "
                          << ReadAll("/proc/" + std::to_string(pid) + "/stat") << " wchan "
                          << ReadAll("/proc/" + std::to_string(pid) + "/wchan") << "\n"
                          << ReadAll("/proc/" + std::to_string(pid) + "/stack");
  EXPECT_EQ(Temporaries(m_.DrivePath('A')), std::vector<std::string>{});
  EXPECT_FALSE(m_.FileExists("A:OUT.LST"));
}

// The terminal closed while kx-print is writing a report into a list file:
// the run ends as it would for its hang-up, and the list file's temporary
// file goes with it. The program is held still (SIGSTOP) the moment its
// temporary file is seen, so that the terminal goes away in the middle of
// the report, and let go once it is gone.
TEST_F(LeftoverFilesTerminal, ClosingTheTerminalDuringAReportToAListFileLeavesNoTemporaryFile) {
  std::vector<Client> clients;
  for (int i = 1; i <= 9998; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%04d", i);
    clients.push_back({name, std::string("C") + (name + 1), "00000"});
  }
  MakeClients(m_, clients);
  m_.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
  TerminalSession term(m_.root(), (BinDir() / "kx-base").string());
  OpenClients(term);
  const int pid = ProgramPid(term);
  ASSERT_GT(pid, 0);
  Answer(term, {"LIS", "CITIES", "D", "R", "A", "OUT", ""});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  term.Line("A");
  bool held = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!held && std::chrono::steady_clock::now() < give_up) {
    if (!Temporaries(m_.DrivePath('A')).empty()) {
      held = ::kill(pid, SIGSTOP) == 0;
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  ASSERT_TRUE(held) << "the list file was never seen being written\n" << term.Screen();
  ASSERT_EQ(Temporaries(m_.DrivePath('A')).size(), 1u) << "the report ended before it was held";
  term.Close();
  ::kill(pid, SIGCONT);
  ASSERT_TRUE(Ended(pid)) << "kx-print still runs without its terminal";
  EXPECT_EQ(Temporaries(m_.DrivePath('A')), std::vector<std::string>{});
  EXPECT_FALSE(m_.FileExists("A:OUT.LST"));
}

}  // namespace
}  // namespace kx
