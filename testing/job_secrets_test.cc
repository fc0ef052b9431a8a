// A job of a real program on a protected database, seen from outside the
// process: its access code is in no argument and in no variable of its
// environment, which any user may read in /proc, and the program leaves no
// core file behind (its memory holds the code and plain records).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/files/database_lock.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

TEST(JobSecrets, TheCodeIsInNoArgumentNorVariableAndNoCoreFileIsLeft) {
  HeadlessMachine m;
  const std::string code = "Sesame-42";
  WriteSampleDatabase(m, "A:SAFE!", {{"NAME", 15}}, {{"ADAMS"}}, code);
  const fs::path code_file = WriteCodeFile(m, code);
  // Another program has the database: the job waits for it, and so is
  // there to be looked at.
  DatabaseLocks other;
  ASSERT_EQ(other.Lock(m.drives, "A:SAFE!", LockMode::kExclusive), LockResult::kHeld);

  const std::string program = (BinDir() / "kx-fix").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Core files allowed, as a user may have them: the program turns them
    // off for itself.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &unlimited);
    if (::chdir(m.root().c_str()) != 0) ::_exit(126);
    const char* argv[] = {program.c_str(), "A:SAFE!", "--code-file", code_file.c_str(), "--wait", "30", nullptr};
    const char* envp[] = {"PATH=/usr/bin:/bin", nullptr};
    ::execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Until it has the lock file open: it is waiting for the lock, well past
  // its start.
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  const fs::path lock_file = m.DrivePath('A') / "SAFE!.LCK";
  bool waiting = false;
  for (int i = 0; i < 200 && !waiting; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::error_code error;
    for (const auto& fd : fs::directory_iterator(proc / "fd", error)) {
      if (fs::read_symlink(fd.path(), error) == lock_file) waiting = true;
    }
  }
  ASSERT_TRUE(waiting) << "the job never came to wait for the lock";
  const std::string cmdline = ReadAll(proc / "cmdline");
  EXPECT_NE(cmdline.find(code_file.string()), std::string::npos) << cmdline;
  EXPECT_EQ(cmdline.find(code), std::string::npos);
  const std::string environment = ReadAll(proc / "environ");
  if (::geteuid() == 0) {
    EXPECT_NE(environment.find("PATH="), std::string::npos);
  }
  EXPECT_EQ(environment.find(code), std::string::npos);

  ASSERT_EQ(::kill(pid, SIGQUIT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGQUIT);
  EXPECT_FALSE(WCOREDUMP(status));
  for (const auto& entry : fs::directory_iterator(m.root())) {
    EXPECT_EQ(entry.path().filename().string().rfind("core", 0), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace kx
