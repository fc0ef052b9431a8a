#include "platform/program_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_error.h"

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
  std::filesystem::path path = ProgramPath(program_name);
  if (::access(path.c_str(), X_OK) != 0) throw FileError(err::kFileNotFound);
  if (context.size() > kMaxContextBytes) throw FileError(err::kTooMuchInput);

  ::unsetenv(kContextFdVariable);
  int fds[2] = {-1, -1};
  if (!context.empty()) {
    if (::pipe(fds) != 0) throw FileError(FileErrorFromErrno(errno));
    size_t done = 0;
    while (done < context.size()) {
      ssize_t n = ::write(fds[1], context.data() + done, context.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw FileError(FileErrorFromErrno(e));
      }
      done += static_cast<size_t>(n);
    }
    ::close(fds[1]);
    // The read end must survive exec; everything else we opened is CLOEXEC.
    int flags = ::fcntl(fds[0], F_GETFD);
    ::fcntl(fds[0], F_SETFD, flags & ~FD_CLOEXEC);
    ::setenv(kContextFdVariable, std::to_string(fds[0]).c_str(), 1);
  }
  std::string arg0 = path.filename().string();
  char* argv[] = {arg0.data(), nullptr};
  ::execv(path.c_str(), argv);
  int e = errno;
  if (fds[0] >= 0) ::close(fds[0]);
  ::unsetenv(kContextFdVariable);
  throw FileError(e == ENOENT ? err::kFileNotFound : FileErrorFromErrno(e));
}

std::string TakeHandedContext() {
  const char* value = std::getenv(kContextFdVariable);
  if (!value) return {};
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  ::unsetenv(kContextFdVariable);
  if (end == value || *end != '\0' || fd < 3 || fd > 1024) return {};
  struct stat st;
  // Only a pipe handed over by a program of the system carries a context.
  if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return {};
  std::string bytes;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(static_cast<int>(fd), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > kMaxContextBytes) {
      bytes.clear();
      break;
    }
  }
  ::close(static_cast<int>(fd));
  return bytes;
}

}  // namespace kx
