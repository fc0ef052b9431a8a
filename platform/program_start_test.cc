#include "platform/program_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/files/file_error.h"
#include "testing/child_process.h"

namespace kx {
namespace {

int OpenDescriptors() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

int StartError(std::string_view program, const std::string& context) {
  try {
    StartProgram(program, context);
  } catch (const FileError& e) {
    return e.number();
  }
  return 0;
}

TEST(ProgramStart, ProgramsAreFoundBesideTheRunningExecutable) {
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramPath("KX-SORT"), self.parent_path() / "kx-sort");
  EXPECT_EQ(ProgramPath("KX-EXPOR"), self.parent_path() / "kx-expor");
}

TEST(ProgramStart, RefusedTargetsLeaveNothingBehind) {
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {"KX-NOWHERE", err::kFileNotFound},
      {"kx-chain-echo", err::kBadFileName},  // names are upper case
      {"../KX-CHAIN-ECHO", err::kBadFileName},
      {"KX/CHAIN", err::kBadFileName},
      {"", err::kBadFileName},
  };
  for (const Case& c : cases) {
    const int before = OpenDescriptors();
    EXPECT_EQ(StartError(c.name, "context bytes"), c.error) << c.name;
    EXPECT_EQ(OpenDescriptors(), before) << c.name;
    EXPECT_EQ(std::getenv("KX_CHAIN_FD"), nullptr) << c.name;
  }
}

TEST(ProgramStart, OverlongContextIsRefusedBeforeStarting) {
  EXPECT_EQ(StartError("KX-CHAIN-ECHO", std::string(60001, 'x')), err::kTooMuchInput);
  EXPECT_EQ(std::getenv("KX_CHAIN_FD"), nullptr);
}

// A file planted in the current directory (the data folder of a real run)
// under a program's name is never what gets started.
TEST(ProgramStart, ProgramInTheCurrentDirectoryIsNotStarted) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx-planted-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path marker = dir / "ran";
  {
    std::ofstream script(dir / "kx-planted");
    script << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
  }
  std::filesystem::permissions(dir / "kx-planted", std::filesystem::perms::owner_all);
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  ChildResult r = RunInChild([] {
    try {
      StartProgram("KX-PLANTED", "");
    } catch (const FileError& e) {
      ::_exit(e.number());
    }
  });
  std::filesystem::current_path(old);
  EXPECT_EQ(r.exit_status, err::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(marker));
  std::filesystem::remove_all(dir);
}

// What a started program finds, for each way its descriptor variable can
// stand. Only a pipe whose writer has finished carries a context; the
// variable is gone and the descriptor closed afterwards in every case.
TEST(ProgramStart, TakeHandedContext) {
  EXPECT_EQ(TakeHandedContext(), "");  // started by a person

  auto take_from = [](int fd, const std::string& variable) {
    ::setenv("KX_CHAIN_FD", variable.c_str(), 1);
    std::string bytes = TakeHandedContext();
    EXPECT_EQ(std::getenv("KX_CHAIN_FD"), nullptr);
    if (fd >= 0) {
      EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " left open";
    }
    return bytes;
  };

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "KXC1 and so on", 14), 14);
  ::close(fds[1]);
  EXPECT_EQ(take_from(fds[0], std::to_string(fds[0])), "KXC1 and so on");

  // A writer still open elsewhere: not a hand-over of ours, and no waiting.
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "partial", 7), 7);
  EXPECT_EQ(take_from(fds[0], std::to_string(fds[0])), "");
  ::close(fds[1]);

  // A plain file is no pipe; it stays open for whoever owns it.
  std::filesystem::path file = std::filesystem::temp_directory_path() / ("kx-ctx-" + std::to_string(::getpid()));
  { std::ofstream(file) << "KXC1"; }
  int file_fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(file_fd, 3);
  EXPECT_EQ(take_from(-1, std::to_string(file_fd)), "");
  EXPECT_NE(::fcntl(file_fd, F_GETFD), -1);
  ::close(file_fd);
  std::filesystem::remove(file);

  for (const char* junk : {"", "x", "7x", "1", "-4", "99999"}) EXPECT_EQ(take_from(-1, junk), "") << junk;
}

TEST(ProgramStart, ProgramStartedByAPersonFindsNoContext) {
  ChildResult r = RunInChild([] {
    ::unsetenv("KX_CHAIN_FD");
    std::string path = (BinDir() / "kx-chain-echo").string();
    ::execl(path.c_str(), "kx-chain-echo", nullptr);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "");
}

}  // namespace
}  // namespace kx
