// Running a piece of a test in a child process, for tests of what happens
// across a process boundary (a program replacing itself with another).
#ifndef KX_TESTING_CHILD_PROCESS_H_
#define KX_TESTING_CHILD_PROCESS_H_

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kx {

struct ChildResult {
  int exit_status = -1;  // the exit code, or -1 when the child did not exit normally
  std::string output;    // everything the child wrote on its standard output
};

// Forks; the child runs `body` with its standard output going to a pipe and
// exits with 99 if `body` returns (a body that starts another program never
// returns). Waits for the child and collects its output.
ChildResult RunInChild(const std::function<void()>& body);

// A real program started as cron starts a job: in a session of its own with
// no terminal (setsid), standard input from /dev/null, no TERM, in the data
// folder `root`, with the variables `environment` ("KX_PRINTER=pdf") set.
struct StartedJob {
  pid_t pid = -1;
  int output = -1;  // its standard output and standard error, together
};
StartedJob StartJobProcess(const std::string& program, const std::filesystem::path& root,
                           const std::vector<std::string>& args, const std::vector<std::string>& environment);
// Waits for its end: its wait status, and what it wrote into `output`.
int FinishJobProcess(const StartedJob& started, std::string* output);

// The folder of the programs and test helpers: KX_BIN_DIR when the test
// registration sets it, else the folder of the running test executable.
std::filesystem::path BinDir();

// The whole contents of a file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// The bytes of a text of hexadecimal digits (pairs; anything else stops it).
std::string FromHex(const std::string& hex);

}  // namespace kx

#endif  // KX_TESTING_CHILD_PROCESS_H_
