#include "print/output_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_error.h"

namespace kx {

namespace {

[[noreturn]] void ThrowErrno(int e) { throw FileError(FileErrorFromErrno(e)); }

}  // namespace

DiskFileDevice::DiskFileDevice(std::filesystem::path path) : path_(std::move(path)) {
  // mkstemp creates a name nobody else has (O_EXCL), so a link planted in
  // the folder is never followed.
  std::string pattern = (path_.parent_path() / ("." + path_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) ThrowErrno(errno);
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  ::fchmod(fd_, 0644);
  temp_path_ = pattern;
}

DiskFileDevice::~DiskFileDevice() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_path_.c_str());
  }
}

void DiskFileDevice::Write(std::string_view bytes) {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, size_ + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      // Nothing of a piece that failed stays: the file ends where the last
      // whole piece ended.
      if (::ftruncate(fd_, size_) != 0) {
        // The next piece is written from the same place over what is left.
      }
      ThrowErrno(e);
    }
    done += static_cast<size_t>(n);
  }
  size_ += static_cast<off_t>(done);
}

void DiskFileDevice::Close() {
  if (fd_ < 0) return;
  const int sync_rc = ::fsync(fd_);
  const int sync_errno = errno;
  const int close_rc = ::close(fd_);
  const int close_errno = errno;
  fd_ = -1;
  if (sync_rc != 0 || close_rc != 0) {
    ::unlink(temp_path_.c_str());
    ThrowErrno(sync_rc != 0 ? sync_errno : close_errno);
  }
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp_path_.c_str());
    ThrowErrno(e);
  }
  const int dir = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace kx
