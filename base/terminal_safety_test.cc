// The programs in a real terminal (tmux) under the things that happen to a
// terminal program: signals that end it, a window made too small and large
// again, and a hand-over between programs while a protected database is
// open, watched from outside through /proc.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "common/database/header_file.h"
#include "common/database/record_file.h"
#include "common/database/scrambler.h"
#include "platform/files/drives.h"
#include "testing/child_process.h"
#include "testing/program_list.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

// The pid of the program the pane's shell runs (its only child).
int ProgramPid(const std::string& socket_command) {
  std::string shell = RunCommand(socket_command);
  int pid = std::atoi(shell.c_str());
  if (pid <= 0) return -1;
  std::string children = ReadAll("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  return std::atoi(children.c_str());
}

class TerminalSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    data_ = std::filesystem::temp_directory_path() / ("kx-safety-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_ / "A");
    program_ = (BinDir() / "kx-base").string();
    ASSERT_TRUE(std::filesystem::exists(program_));
  }
  void TearDown() override { std::filesystem::remove_all(data_); }
  std::filesystem::path data_;
  std::string program_;
};

// Whatever signal ends the program, the shell it was started from gets its
// terminal back: line editing and echo on, the normal screen, the cursor.
TEST_F(TerminalSafety, SignalsThatEndTheProgramGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(::strsignal(sig));
    TerminalSession term(data_, program_ + "; stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '");
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
    EXPECT_EQ(Trimmed(term.Query("#{alternate_on}")), "1");
    int pid = ProgramPid(term.QueryCommand("#{pane_pid}"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, sig), 0);
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    EXPECT_NE(term.Screen().find("icanon echo"), std::string::npos) << term.Screen();
    EXPECT_EQ(Trimmed(term.Query("#{alternate_on}")), "0");
    EXPECT_EQ(Trimmed(term.Query("#{cursor_flag}")), "1");
  }
}

// Every program, at its first question, ended by SIGTERM: the terminal is
// usable again. The sort and report programs are reached by a hand-over.
TEST_F(TerminalSafety, EveryProgramEndedBySigtermGivesTheTerminalBack) {
  Drives drives(data_);
  CreateDatabase(drives, "A:CL", {{"NAME", 10}, {"CITY", 8}}, ScrambleKey{});
  struct Case {
    const char* program;
    std::vector<std::string> keys;  // lines typed to reach the question, in kx-base
    const char* question;
    const char* running;            // the program running at the question
  } cases[] = {
      {"kx-base", {}, "Which drive (A-H) for the Database:", "kx-base"},
      {"kx-base", {"a", "cl", "SOR"}, "SORT FIELD # 1:", "kx-sort"},
      {"kx-base", {"a", "cl", "LIS"}, "Field to List, or action:", "kx-print"},
      {"kx-util", {}, "Select a number:", "kx-util"},
      {"kx-expor", {}, "Which drive has input Database:", "kx-expor"},
      {"kx-impor", {}, "Which drive has the input file:", "kx-impor"},
      {"kx-fix", {}, "Which drive has the Database:", "kx-fix"},
      {"kx-label", {}, "Which drive has Labels list file?", "kx-label"},
  };
  // A program added to the system gets its row here.
  std::set<std::string_view> running;
  for (const Case& c : cases) running.insert(c.running);
  EXPECT_EQ(running, std::set<std::string_view>(kProgramNames.begin(), kProgramNames.end()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.running);
    std::string program = (BinDir() / c.program).string();
    ASSERT_TRUE(std::filesystem::exists(BinDir() / c.running)) << c.running;
    TerminalSession term(data_, program + "; stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '");
    ASSERT_TRUE(term.started());
    // Each line is typed once the question it answers is shown.
    static const char* const kMainQuestions[] = {"Which drive (A-H) for the Database:", "Database name:",
                                                 "Your Command:"};
    for (size_t i = 0; i < c.keys.size(); ++i) {
      ASSERT_TRUE(term.WaitFor(kMainQuestions[i])) << term.Screen();
      term.Line(c.keys[i]);
    }
    ASSERT_TRUE(term.WaitFor(c.question)) << term.Screen();
    int pid = ProgramPid(term.QueryCommand("#{pane_pid}"));
    ASSERT_GT(pid, 0);
    EXPECT_NE(ReadAll("/proc/" + std::to_string(pid) + "/cmdline").find(c.running), std::string::npos);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(term.WaitFor("KX-ENDED")) << term.Screen();
    EXPECT_NE(term.Screen().find("icanon echo"), std::string::npos) << term.Screen();
    EXPECT_EQ(Trimmed(term.Query("#{alternate_on}")), "0");
    EXPECT_EQ(Trimmed(term.Query("#{cursor_flag}")), "1");
  }
}

TEST_F(TerminalSafety, ATooSmallWindowIsToldAndRedrawnWhenLargeAgain) {
  TerminalSession term(data_, program_);
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
  term.Resize(60, 20);
  ASSERT_TRUE(term.WaitFor("Please enlarge the terminal to 80 x 25 (now 60x20)")) << term.Screen();
  term.Resize(80, 25);
  ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
  term.Line("a");
  EXPECT_TRUE(term.WaitFor("Database name:")) << term.Screen();
}

// The access code of a protected database travels from program to program
// with the chain context (to the sort, the report program, back to the main
// program, to the utilities and the export), and is found nowhere the
// outside world could read it: not in the environment, the arguments or a
// descriptor left open, not on the screen and not in any file of the data
// folder.
TEST_F(TerminalSafety, TheAccessCodeLeavesNoTraceAcrossAHandOver) {
  const std::string code = "Zq7xWv3Kp";
  Drives drives(data_);
  CreateDatabase(drives, "A:SEC!", {{"NAME", 10}, {"CITY", 8}}, DeriveKey(code));
  TerminalSession term(data_, program_);
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.WaitFor("Which drive (A-H) for the Database:")) << term.Screen();
  term.Line("a");
  term.Line("sec!");
  ASSERT_TRUE(term.WaitFor("Access Code:")) << term.Screen();
  term.Line(code);
  ASSERT_TRUE(term.WaitFor("A:SEC!: 0 Records")) << term.Screen();
  term.Keys("F7");
  ASSERT_TRUE(term.WaitFor("SORT FIELD # 1:")) << term.Screen();

  // Looks at the program running now from outside.
  auto no_trace = [&](const char* running) {
    SCOPED_TRACE(running);
    int pid = ProgramPid(term.QueryCommand("#{pane_pid}"));
    ASSERT_GT(pid, 0);
    std::string proc = "/proc/" + std::to_string(pid);
    EXPECT_NE(ReadAll(proc + "/cmdline").find(running), std::string::npos) << "the program that took over";
    EXPECT_EQ(ReadAll(proc + "/environ").find(code), std::string::npos);
    EXPECT_EQ(ReadAll(proc + "/cmdline").find(code), std::string::npos);
    for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd")) {
      std::error_code ec;
      std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
      EXPECT_EQ(target.rfind("pipe:", 0), std::string::npos)
          << "descriptor " << fd.path().filename() << " " << target;
    }
    for (const auto& f : std::filesystem::recursive_directory_iterator(data_)) {
      if (f.is_regular_file()) {
        EXPECT_EQ(ReadAll(f.path()).find(code), std::string::npos) << f.path();
      }
    }
    EXPECT_EQ(term.Screen().find(code), std::string::npos);
  };
  no_trace("kx-sort");
  // Escape before the first answer abandons the sort; on to the report
  // program, back to the main program, and on to the utilities and export.
  term.Keys("Escape");
  ASSERT_TRUE(term.WaitFor("F,L,Q:")) << term.Screen();
  term.Line("l");
  ASSERT_TRUE(term.WaitFor("Field to List, or action:")) << term.Screen();
  no_trace("kx-print");
  term.Keys("Escape");
  ASSERT_TRUE(term.WaitFor("A:SEC!: 0 Records")) << term.Screen();
  no_trace("kx-base");
  term.Keys("F8");
  ASSERT_TRUE(term.WaitFor("Select a number:")) << term.Screen();
  term.Line("1");
  ASSERT_TRUE(term.WaitFor("Which drive has Database to be copied:")) << term.Screen();
  no_trace("kx-util");
  term.Keys("Escape");
  ASSERT_TRUE(term.WaitFor("Select a number:")) << term.Screen();
  term.Line("6");
  ASSERT_TRUE(term.WaitFor("A:SEC!: 0 Records")) << term.Screen();
  term.Keys("F8");
  ASSERT_TRUE(term.WaitFor("Select a number:")) << term.Screen();
  term.Line("4");
  ASSERT_TRUE(term.WaitFor("Which drive has input Database:")) << term.Screen();
  no_trace("kx-expor");
}

}  // namespace
}  // namespace kx
