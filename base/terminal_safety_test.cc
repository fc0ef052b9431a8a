// The programs in a real terminal (tmux) under the things that happen to a
// terminal program: signals that end it, a window made too small and large
// again, and a hand-over between programs while a protected database is
// open, watched from outside through /proc.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/header_file.h"
#include "common/record_file.h"
#include "common/scrambler.h"
#include "platform/drives.h"
#include "testing/child_process.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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

// The access code of a protected database travels to the sort program with
// the chain context, and is found nowhere the outside world could read it:
// not in the environment, the arguments or a descriptor left open, and not
// in any file of the data folder.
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

  int pid = ProgramPid(term.QueryCommand("#{pane_pid}"));
  ASSERT_GT(pid, 0);
  std::string proc = "/proc/" + std::to_string(pid);
  EXPECT_NE(ReadAll(proc + "/cmdline").find("kx-sort"), std::string::npos) << "the sort program took over";
  EXPECT_EQ(ReadAll(proc + "/environ").find(code), std::string::npos);
  EXPECT_EQ(ReadAll(proc + "/cmdline").find(code), std::string::npos);
  for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd")) {
    std::error_code ec;
    std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    EXPECT_EQ(target.rfind("pipe:", 0), std::string::npos) << "descriptor " << fd.path().filename() << " " << target;
  }
  for (const auto& f : std::filesystem::recursive_directory_iterator(data_)) {
    if (f.is_regular_file()) {
      EXPECT_EQ(ReadAll(f.path()).find(code), std::string::npos) << f.path();
    }
  }
  EXPECT_NE(term.Screen().find("SORT FIELD"), std::string::npos);
  EXPECT_EQ(term.Screen().find(code), std::string::npos);
}

}  // namespace
}  // namespace kx
