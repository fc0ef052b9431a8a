// Running a piece of a test in a child process, for tests of what happens
// across a process boundary (a program replacing itself with another).
#ifndef KX_TESTING_CHILD_PROCESS_H_
#define KX_TESTING_CHILD_PROCESS_H_

#include <filesystem>
#include <functional>
#include <string>

namespace kx {

struct ChildResult {
  int exit_status = -1;  // the exit code, or -1 when the child did not exit normally
  std::string output;    // everything the child wrote on its standard output
};

// Forks; the child runs `body` with its standard output going to a pipe and
// exits with 99 if `body` returns (a body that starts another program never
// returns). Waits for the child and collects its output.
ChildResult RunInChild(const std::function<void()>& body);

// The folder of the programs and test helpers: KX_BIN_DIR when the test
// registration sets it, else the folder of the running test executable.
std::filesystem::path BinDir();

// The whole contents of a file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// The bytes of a text of hexadecimal digits (pairs; anything else stops it).
std::string FromHex(const std::string& hex);

}  // namespace kx

#endif  // KX_TESTING_CHILD_PROCESS_H_
