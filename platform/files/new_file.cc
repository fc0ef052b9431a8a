#include "platform/files/new_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/fault_injection.h"
#include "platform/files/file_error.h"
#include "platform/files/live_temp_files.h"
#include "platform/files/regular_file.h"
#include "platform/files/temp_file.h"

namespace kx {

namespace {

std::string RandomSuffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the random source a counter still gives names that differ;
    // O_EXCL keeps them safe.
    static unsigned counter = 0;
    unsigned v = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(v);
      v = v * 1103515245u + 12345u;
    }
  }
  std::string s;
  for (unsigned char b : bytes) s.push_back(kChars[b % (sizeof kChars - 1)]);
  return s;
}

void WriteAll(int fd, std::string_view bytes, uint64_t offset, bool positioned) {
  if (InjectFileFault(FileOp::kWrite)) throw FileError(FileErrorFromErrno(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = positioned ? ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                      static_cast<off_t>(offset + done))
                           : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileErrorFromErrno(errno));
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace

mode_t UserUmask() {
  // Read where the system shows it, so the process-wide umask is never
  // changed, not even for a moment.
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        std::fclose(status);
        return static_cast<mode_t>(value & 0777);
      }
    }
    std::fclose(status);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::optional<mode_t> FileMode(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 0777;
}

void SyncFolder(const std::filesystem::path& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

NewFile::~NewFile() { Abandon(); }

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(other.fd_),
      live_slot_(other.live_slot_),
      mode_(other.mode_),
      group_(other.group_),
      flushed_(other.flushed_),
      size_(other.size_),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)) {
  other.fd_ = -1;
  other.live_slot_ = -1;
  other.flushed_ = false;
  other.temp_.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    fd_ = other.fd_;
    live_slot_ = other.live_slot_;
    mode_ = other.mode_;
    group_ = other.group_;
    flushed_ = other.flushed_;
    size_ = other.size_;
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    other.fd_ = -1;
    other.live_slot_ = -1;
    other.flushed_ = false;
    other.temp_.clear();
  }
  return *this;
}

void NewFile::Create(const std::filesystem::path& target, const NewFileOptions& options) {
  Abandon();
  target_ = target;
  size_ = 0;
  // The mode the file will have: the old file's, or what the umask gives a
  // new one.
  mode_ = 0644 & ~UserUmask();
  group_ = static_cast<gid_t>(-1);
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // A file the user may not write in place is not replaced either.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) throw FileError(FileErrorFromErrno(errno));
    mode_ = old.st_mode & 0777;
    if (old.st_gid != ::getegid()) group_ = old.st_gid;
  }
  if (options.most_open) mode_ &= ~static_cast<mode_t>(077) | (*options.most_open & 077);
  const char* const mark = options.for_commit ? kCommitTempMark : kNewTempMark;
  // What a run that is gone left of this name would otherwise fill the
  // drive for ever: nobody lists these names. A commit's are left to the
  // commit's recovery, which knows whether a record still names them.
  RemoveStaleTempFiles(target, kNewTempMark);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temp = target;
    temp += mark + RandomSuffix();
    // Only the owner may read it while it is written; it takes its mode
    // when it is complete.
    const HeldTempFile made = CreateHeldTempFile(temp, O_WRONLY, 0600);
    if (made.fd >= 0) {
      fd_ = made.fd;
      temp_ = temp;
      live_slot_ = made.slot;
      return;
    }
    // A name taken (or a link planted under it): another name is made.
    const int e = errno;
    if (e != EEXIST && e != ELOOP) throw FileError(FileErrorFromErrno(e));
  }
  throw FileError(err::kFileExists);
}

void NewFile::Append(std::string_view bytes) {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  WriteAll(fd_, bytes, size_, true);
  size_ += bytes.size();
}

void NewFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  WriteAll(fd_, bytes, offset, true);
  if (offset + bytes.size() > size_) size_ = offset + bytes.size();
}

void NewFile::ApplyMode() {
  // The group first: a change of owner may clear mode bits. Where the
  // user may not give the file the old group, the group's bits go, so that
  // what only that group could read is not opened to the user's own.
  mode_t mode = mode_;
  if (group_ != static_cast<gid_t>(-1) && ::fchown(fd_, static_cast<uid_t>(-1), group_) != 0) mode &= ~static_cast<mode_t>(070);
  ::fchmod(fd_, mode);
}

void NewFile::Flush() {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  ApplyMode();
  if (::fsync(fd_) != 0) {
    int e = errno;
    Abandon();
    throw FileError(FileErrorFromErrno(e));
  }
}

void NewFile::Named() {
  ForgetLiveTempFile(live_slot_);
  live_slot_ = -1;
  temp_.clear();
  flushed_ = false;
  // The bytes are on the device since the flush; closing has nothing left
  // to report.
  ::close(fd_);
  fd_ = -1;
}

void NewFile::Commit() {
  Flush();
  // The file stays open, and so held, until it has its name: a temporary
  // file nobody holds may be removed as stale by another run.
  if (InjectFileFault(FileOp::kRename) || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    int e = errno;
    Abandon();
    throw FileError(FileErrorFromErrno(e));
  }
  Named();
  SyncFolder(target_.parent_path());
}

bool NewFile::CommitNew(const std::filesystem::path& name) {
  if (!flushed_) {
    Flush();
    flushed_ = true;
  }
  // A hard link is made only under a free name; it never replaces a file.
  if (InjectFileFault(FileOp::kRename) || ::link(temp_.c_str(), name.c_str()) != 0) {
    const int e = errno;
    if (e == EEXIST) return false;
    Abandon();
    throw FileError(FileErrorFromErrno(e));
  }
  ::unlink(temp_.c_str());
  Named();
  target_ = name;
  SyncFolder(name.parent_path());
  return true;
}

void NewFile::Seal() {
  if (flushed_) return;
  Flush();
  flushed_ = true;
}

void NewFile::Keep() {
  ForgetLiveTempFile(live_slot_);
  live_slot_ = -1;
}

void NewFile::LetGo() {
  if (fd_ < 0) return;
  Named();
}

void NewFile::Abandon() {
  flushed_ = false;
  // Removed while still held, then closed.
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  ForgetLiveTempFile(live_slot_);
  live_slot_ = -1;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace kx
