#include "platform/printing/print_command.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/printing/printer.h"
#include "testing/child_process.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

class PrintCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kx-print-command-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The reason the job was refused; empty when it was taken.
  static std::string Refusal(const std::string& command, std::string_view job,
                             const std::function<bool()>& interrupted = nullptr) {
    try {
      RunPrintCommand(command, job, interrupted);
    } catch (const FileError& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir_;
};

// A process is gone once it no longer exists or is only waiting to be
// reaped by whoever inherited it.
bool Gone(int pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return stat.empty() || (paren != std::string::npos && stat.compare(paren + 2, 1, "Z") == 0);
}

// The job is taken only when the command read all of it and ended well;
// a command that reads part of it and ends has lost the rest, whatever
// its exit status, both when the rest still sits in the pipe and when it
// never got there.
TEST_F(PrintCommand, TheJobIsTakenOnlyWhenTheCommandReadsItAllAndSucceeds) {
  const std::string small(20'000, 'x'), large(300'000, 'y');
  const fs::path out = dir_ / "out";
  struct Case {
    std::string command;
    const std::string& job;
    std::string refusal;
  };
  for (const Case& c : {Case{"cat > '" + out.string() + "'", large, ""},
                        Case{"head -c 10 >/dev/null", small, "head -c 10 >/dev/null did not take the whole document."},
                        Case{"head -c 10 >/dev/null", large, "head -c 10 >/dev/null did not take the whole document."},
                        Case{"true", small, "true did not take the whole document."},
                        Case{"cat >/dev/null; exit 3", small, "cat >/dev/null; exit 3 failed (exit status 3)."},
                        Case{"kx-no-such-command-anywhere", small,
                             "kx-no-such-command-anywhere failed (exit status 127)."}}) {
    EXPECT_EQ(Refusal(c.command, c.job), c.refusal) << c.command;
  }
  EXPECT_EQ(ReadAll(out), large);
}

// A command that hangs is given up on when the user asks: it and its
// children are ended at once, and the job is refused.
TEST_F(PrintCommand, AHangingCommandAndItsChildrenAreEndedOnRequest) {
  const fs::path pids = dir_ / "pids";
  const std::string command = "echo $$ > '" + pids.string() + "'; sleep 30 & echo $! >> '" + pids.string() + "'; wait";
  int polls = 0;
  const auto start = std::chrono::steady_clock::now();
  // The command reads nothing: the job waits in the pipe until the fifth
  // look says stop.
  EXPECT_EQ(Refusal(command, "%PDF-", [&] { return ++polls == 5; }), "Stopped waiting for " + command + ".");
  EXPECT_EQ(polls, 5);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::istringstream in(ReadAll(pids));
  int shell = 0, sleeper = 0;
  ASSERT_TRUE(in >> shell >> sleeper) << ReadAll(pids);
  EXPECT_TRUE(Gone(shell));
  EXPECT_TRUE(Gone(sleeper));
}

}  // namespace
}  // namespace kx
