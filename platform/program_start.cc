#include "platform/program_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/file_error.h"

namespace kx {

namespace {
// The environment variable that tells a started program which inherited
// descriptor carries its context. It is removed as soon as it is read.
constexpr const char* kContextFdVariable = "KX_CHAIN_FD";
constexpr size_t kMaxContextBytes = 60000;  // stays within one pipe buffer
}  // namespace

std::filesystem::path ProgramPath(std::string_view program_name) {
  std::string file;
  for (char c : program_name) file.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw FileError(err::kFileNotFound);
  return self.parent_path() / file;
}

void StartProgram(std::string_view program_name, const std::string& context) {
  for (char c : program_name) {
    if (!((c >= 'A' && c <= 'Z') || c == '-')) throw FileError(err::kBadFileName);
  }
  if (program_name.empty()) throw FileError(err::kBadFileName);
  std::filesystem::path path = ProgramPath(program_name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
    throw FileError(err::kFileNotFound);
  }
  if (context.size() > kMaxContextBytes) throw FileError(err::kTooMuchInput);

  ::unsetenv(kContextFdVariable);
  int read_end = -1;
  if (!context.empty()) {
    // Nobody reads the pipe until the target runs, so the whole context must
    // fit its buffer: the write end never blocks, and a context that does
    // not fit is an error rather than a hang.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw FileError(FileErrorFromErrno(errno));
    int e = 0;
    size_t done = 0;
    while (done < context.size()) {
      ssize_t n = ::write(fds[1], context.data() + done, context.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        e = errno;
        break;
      }
      done += static_cast<size_t>(n);
    }
    ::close(fds[1]);
    // The read end must survive exec (everything else the programs open is
    // close-on-exec) and lie above the standard descriptors, which a
    // receiver never takes for a context.
    if (e == 0) {
      read_end = ::fcntl(fds[0], F_DUPFD, 3);
      if (read_end < 0) e = errno;
    }
    ::close(fds[0]);
    if (e != 0) {
      if (read_end >= 0) ::close(read_end);
      throw FileError(e == EAGAIN ? err::kTooMuchInput : FileErrorFromErrno(e));
    }
    ::setenv(kContextFdVariable, std::to_string(read_end).c_str(), 1);
  }
  std::string arg0 = path.filename().string();
  char* argv[] = {arg0.data(), nullptr};
  ::execv(path.c_str(), argv);
  int e = errno;
  if (read_end >= 0) ::close(read_end);
  ::unsetenv(kContextFdVariable);
  throw FileError(e == ENOENT ? err::kFileNotFound : FileErrorFromErrno(e));
}

std::string TakeHandedContext() {
  const char* value = std::getenv(kContextFdVariable);
  if (!value) return {};
  char* end = nullptr;
  long number = std::strtol(value, &end, 10);
  bool well_formed = end != value && *end == '\0' && number >= 3 && number <= 1024;
  ::unsetenv(kContextFdVariable);
  if (!well_formed) return {};
  const int fd = static_cast<int>(number);
  struct stat st;
  // Only a pipe handed over by a program of the system carries a context.
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return {};
  // The handing program wrote the whole context and closed its end before
  // it started us, so everything is already there: read without waiting,
  // and a pipe that is still open elsewhere carries no context of ours.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    ::close(fd);
    return {};
  }
  std::string bytes;
  char buf[4096];
  bool complete = false;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) complete = true;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > kMaxContextBytes) break;
  }
  ::close(fd);
  if (!complete || bytes.size() > kMaxContextBytes) return {};
  return bytes;
}

}  // namespace kx
