/*
 * Gets an access code from the first line of a file or of an open descriptor. Both entry points
 * check what they were given with fstat and then share ReadFirstLine, which reads into a fixed
 * buffer, decodes the line and wipes the buffer. Every refusal is an AccessCodeFileError whose
 * message starts with the path or the descriptor's number.
 */
#include "common/shell/access_code_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "common/database/access_code.h"
#include "common/shell/chain_context.h"
#include "platform/files/regular_file.h"

namespace kx {

namespace {

// More than the longest code and its line end: a longer first line is no code.
constexpr size_t kReadLimit = 4 * kMaxAccessCodeLength + 8;

// Closes a descriptor this file opened.
class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void CheckCodeFile(const struct stat& st, const std::string& name) {
  if (!S_ISREG(st.st_mode)) throw AccessCodeFileError(name + ": not a regular file");
  if (st.st_uid != ::geteuid()) throw AccessCodeFileError(name + ": owned by another user");
  // Only the read bits for group and others count here: 0600 passes, 0640 and 0644 do not.
  if ((st.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    throw AccessCodeFileError(name + ": others may read it (chmod 600 " + name + ")");
  }
}

// The first line of what `fd` gives, as a code in code page 437.
std::string ReadFirstLine(int fd, TextCharset charset, const std::string& name) {
  std::array<char, kReadLimit> buffer;
  size_t length = 0;
  bool line_ended = false;
  // A pipe may deliver the line in pieces, so reading goes on until a line end, the end of input
  // or a full buffer. Bytes after the line end that arrive in the same read are consumed as well.
  while (length < buffer.size() && !line_ended) {
    const ssize_t n = ::read(fd, buffer.data() + length, buffer.size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      std::memset(buffer.data(), 0, buffer.size());
      throw AccessCodeFileError(name + ": " + std::strerror(e));
    }
    if (n == 0) break;
    line_ended = std::memchr(buffer.data() + length, '\n', static_cast<size_t>(n)) != nullptr;
    length += static_cast<size_t>(n);
  }
  std::string_view line(buffer.data(), length);
  // This view points into the buffer, so it must be decoded before the buffer is wiped. Without a
  // line end, find gives npos and the whole input is the line.
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  std::string code;
  int replaced = 0;
  {
    TextDecoder decoder(charset);
    code = decoder.Decode(line);
    replaced = decoder.replaced();
  }
  std::memset(buffer.data(), 0, buffer.size());
  if (replaced > 0) {
    WipeString(code);
    throw AccessCodeFileError(name + ": the code holds a character that code page 437 lacks");
  }
  if (code.empty()) throw AccessCodeFileError(name + ": the first line holds no code");
  // With a limit of 255 the buffer holds 1028 bytes: 255 characters of up to four UTF-8 bytes make
  // 1020, which leaves room for the line end. A full buffer without a line end is therefore too
  // long, whatever it decoded to.
  if (code.size() > kMaxAccessCodeLength || (!line_ended && length == buffer.size())) {
    WipeString(code);
    throw AccessCodeFileError(name + ": the code is longer than " + std::to_string(kMaxAccessCodeLength) +
                              " characters");
  }
  return code;
}

}  // namespace

std::string ReadAccessCodeFile(const std::filesystem::path& path, TextCharset charset) {
  const std::string name = path.string();
  const OwnedFd fd(::open(path.c_str(), O_RDONLY | kOpenNoFollowNoWait | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ELOOP) throw AccessCodeFileError(name + ": a link, not a file");
    throw AccessCodeFileError(name + ": " + std::strerror(errno));
  }
  // Asking the open descriptor rather than the path means that the file checked is the file read,
  // even if the name is replaced meanwhile.
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) throw AccessCodeFileError(name + ": " + std::strerror(errno));
  CheckCodeFile(st, name);
  return ReadFirstLine(fd.get(), charset, name);
}

// Leaves `fd` open, so closing it stays with the caller. Ownership and mode are checked for a
// regular file only; a pipe goes straight on to the terminal test and the read.
std::string ReadAccessCodeFd(int fd, TextCharset charset) {
  const std::string name = "descriptor " + std::to_string(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0) throw AccessCodeFileError(name + ": not open");
  if (S_ISREG(st.st_mode)) CheckCodeFile(st, name);
  if (S_ISDIR(st.st_mode)) throw AccessCodeFileError(name + ": a folder");
  // Typed there, the code would be shown as it is typed.
  if (::isatty(fd)) throw AccessCodeFileError(name + ": a terminal");
  return ReadFirstLine(fd, charset, name);
}

}  // namespace kx
