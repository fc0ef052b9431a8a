// The real programs' command lines: they answer --help and --version
// without a terminal and without starting, and refuse what they cannot use.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/shell/program_arguments.h"
#include "testing/child_process.h"

namespace kx {
namespace {

struct CommandRun {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// Runs the program with no terminal at all: standard input from /dev/null
// and no TERM, so a program that tried to start would fail visibly.
CommandRun RunProgram(const std::string& program, const std::string& args) {
  const std::string command =
      "env -u TERM -u KX_CHAIN_FD '" + (BinDir() / program).string() + "' " + args + " </dev/null 2>&1";
  CommandRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
  int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CommandLine, ProgramsAnswerWithoutStarting) {
  for (const std::string program :
       {"kx-base", "kx-print", "kx-sort", "kx-util", "kx-expor", "kx-impor", "kx-fix", "kx-label"}) {
    SCOPED_TRACE(program);
    const std::string usage = "Usage: " + program + " [-h | --help | -V | --version]\n";
    for (const std::string args : {"--version", "-V"}) {
      SCOPED_TRACE(args);
      CommandRun version = RunProgram(program, args);
      EXPECT_EQ(version.status, 0);
      EXPECT_EQ(version.out, program + " (KX) " + std::string(SystemVersion()) + "\n");
    }

    for (const std::string args : {"--help", "-h"}) {
      SCOPED_TRACE(args);
      CommandRun help = RunProgram(program, args);
      EXPECT_EQ(help.status, 0);
      EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
      EXPECT_NE(help.out.find("See " + program + "(1) and kx(7)."), std::string::npos) << help.out;
      // Plain text only: nothing of the screen handling reached the output.
      EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
    }

    // The main program does no job from the command line: a database named
    // there is refused as any other argument. The others list the forms of
    // their jobs below the usage line.
    std::vector<std::string> refusals = {"-x", "--verbose"};
    if (program == "kx-base") refusals.push_back("A:CLIENTS");
    for (const std::string& args : refusals) {
      SCOPED_TRACE(args);
      CommandRun refused = RunProgram(program, args);
      EXPECT_EQ(refused.status, 2);
      EXPECT_EQ(refused.out.rfind(program + ": argument not understood: '" + args + "'\n" + usage, 0), 0u)
          << refused.out;
      const std::string try_help = "Try '" + program + " --help'.\n";
      ASSERT_GE(refused.out.size(), try_help.size());
      EXPECT_EQ(refused.out.substr(refused.out.size() - try_help.size()), try_help);
    }
  }
}

}  // namespace
}  // namespace kx
