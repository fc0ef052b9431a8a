/*
 * Starts other processes for tests and gathers what they write, either a function run in a forked
 * child or a real program detached from the terminal. In both cases a pipe carries the output,
 * which is read to its end before the process is waited for. A job takes two calls,
 * StartJobProcess and then FinishJobProcess, and the pipe's read end stays open between them.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kx {

ChildResult RunInChild(const std::function<void()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Text still buffered here would be copied into the child and could be written a second time,
  // into the pipe.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    // An exception must not unwind into the test runner's copy in the child, so it ends in exit
    // code 99 as well.
    try {
      body();
    } catch (...) {
    }
    ::_exit(99);
  }
  ::close(fds[1]);
  ChildResult result;
  char buf[4096];
  // Reading comes before waiting, since a child that fills the pipe would block and never exit.
  // The end is seen only because the parent has closed its own write end.
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

StartedJob StartJobProcess(const std::string& program, const std::filesystem::path& root,
                           const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  const std::string path = (BinDir() / program).string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::unsetenv("TERM");
    ::unsetenv("KX_CHAIN_FD");
    // putenv keeps the pointer, not a copy; the strings live on until execv replaces the process.
    for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
    if (::chdir(root.c_str()) == 0) ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The caller now owns the read end; FinishJobProcess closes it.
  return {pid, fds[0]};
}

int FinishJobProcess(const StartedJob& started, std::string* output) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(started.output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output->append(buffer, static_cast<size_t>(n));
  }
  ::close(started.output);
  int status = 0;
  while (::waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // This is the raw wait status, to be taken apart with WIFEXITED and WEXITSTATUS.
  return status;
}

// An empty KX_BIN_DIR counts as not set.
std::filesystem::path BinDir() {
  if (const char* dir = std::getenv("KX_BIN_DIR"); dir && *dir) return dir;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string FromHex(const std::string& hex) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  // An odd last digit is dropped, and capital A to F end the text: "4a6f7" gives "Jo".
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return bytes;
}

}  // namespace kx
