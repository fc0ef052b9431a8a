#include "platform/run_cleanup.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/mapped_file.h"
#include "platform/files/new_file.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process and returns how it ended (the wait status).
int InChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

class RunCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kx-cleanup-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The files of the folder, by name.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(RunCleanupTest, AnEndingSignalRemovesTheRunsTemporaryFilesWithNoConsole) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(strsignal(sig));
    const int status = InChild([&] {
      InstallRunCleanup();
      NewFile file;
      file.Create(dir_ / "OUT.LST");
      file.Append("half a report");
      ::raise(sig);
      ::_exit(99);  // not reached: the signal ends the run
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_TRUE(Files().empty()) << Files()[0];
  }
}

// A work file is a temporary file of the run from the moment it is made,
// with nothing for its owner to note; one closed and left for the next run
// stays.
TEST_F(RunCleanupTest, AnEndingSignalRemovesAnOpenWorkFileAndLeavesAClosedOne) {
  const int status = InChild([&] {
    InstallRunCleanup();
    MappedFile left;
    ASSERT_TRUE(left.Open(dir_ / "LEFT.$$$", 4));
    left.Close();
    MappedFile work;
    ASSERT_TRUE(work.Open(dir_ / "SORTWORK.$$$", 4));
    work.Reserve(2);
    ::raise(SIGTERM);
    ::_exit(99);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(Files(), std::vector<std::string>{"LEFT.$$$"});
}

TEST_F(RunCleanupTest, HeldSignalsWaitUntilTheGuardedStepIsDone) {
  const fs::path done = dir_ / "DONE";
  const int status = InChild([&] {
    InstallRunCleanup();
    {
      StopSignalsHeld held;
      ::raise(SIGTERM);
      // Still running: the step finishes.
      std::ofstream(done) << "renamed";
    }
    ::_exit(99);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(fs::exists(done));
}

TEST_F(RunCleanupTest, ASignalTheRunWasToldToIgnoreStaysIgnored) {
  const int status = InChild([&] {
    ::signal(SIGHUP, SIG_IGN);
    InstallRunCleanup();
    ::raise(SIGHUP);
    ::_exit(7);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(RunCleanupTest, CoreDumpsAreOffOnceInstalled) {
  const int status = InChild([&] {
    InstallRunCleanup();
    ::_exit(CoreDumpsOff() && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kx
