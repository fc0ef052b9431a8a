#include "common/shell/program.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <utmp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace kx {
namespace {

struct TerminalRun {
  int exit_status = -1;
  std::string screen;  // everything the program wrote to the terminal
  termios modes_after{};
};

// Runs a program on a fresh pseudo-terminal of 25 x 80, as a person at a
// terminal would, and reads the terminal's modes once the program is gone.
TerminalRun RunOnPseudoTerminal(const std::vector<std::string>& argv) {
  TerminalRun run;
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::login_tty(slave);
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("KX_CHAIN_FD");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // The slave stays open here, so its modes can be read after the program
  // has ended.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) run.screen.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (ended) break;  // drained after the end
    if (::waitpid(pid, &status, WNOHANG) == pid) ended = true;
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program did not end";
  }
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::tcgetattr(slave, &run.modes_after);
  ::close(master);
  ::close(slave);
  return run;
}

// A program that hands over to a program that is not there ends with a
// message, and the terminal is back in its ordinary modes for the shell.
TEST(ProgramMain, MissingTargetEndsWithMessageAndTerminalUsable) {
  TerminalRun run = RunOnPseudoTerminal({(BinDir() / "kx-chain-hop").string(), "KX-NOWHERE"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.screen.find("Cannot start KX-NOWHERE: File Not Found"), std::string::npos) << run.screen;
  EXPECT_TRUE(run.modes_after.c_lflag & ICANON);
  EXPECT_TRUE(run.modes_after.c_lflag & ECHO);
  // The message comes after the screen was given back, not into it.
  size_t drawn = run.screen.find("Transferring to KX-NOWHERE...");
  size_t message = run.screen.find("Cannot start");
  EXPECT_NE(drawn, std::string::npos);
  EXPECT_LT(drawn, message);
  // The access code the program held is nowhere on the terminal.
  EXPECT_EQ(run.screen.find("hop secret"), std::string::npos);
}

// Through the real main: the context the program leaves is what the next
// program gets, the access code included, and nothing of it is shown.
TEST(ProgramMain, HandOverPassesTheContextToTheNextProgram) {
  TerminalRun run = RunOnPseudoTerminal({(BinDir() / "kx-chain-hop").string(), "KX-CHAIN-ECHO"});
  ASSERT_EQ(run.exit_status, 0) << run.screen;
  EXPECT_TRUE(run.modes_after.c_lflag & ICANON);
  // The echo writes the context in hexadecimal after the terminal was given back.
  size_t start = run.screen.find("4b584331");  // "KXC1"
  ASSERT_NE(start, std::string::npos) << run.screen;
  std::optional<ChainContext> arrived = DecodeContext(FromHex(run.screen.substr(start)));
  ASSERT_TRUE(arrived.has_value());
  EXPECT_EQ(arrived->database, "A:HOP!");
  EXPECT_EQ(arrived->access_code, "hop secret");
  EXPECT_EQ(run.screen.find("hop secret"), std::string::npos);
}

}  // namespace
}  // namespace kx
