#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/file_error.h"

namespace kx {

std::string ShownFileName(const std::filesystem::path& path) {
  const std::string folder = path.parent_path().filename().string();
  const std::string name = path.filename().string();
  if (folder.size() == 1 && folder[0] >= 'A' && folder[0] <= 'H') return folder + ":" + name;
  return name;
}

void CheckRegularFile(int fd, const std::filesystem::path& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) throw FileError(FileErrorFromErrno(errno));
  if (!S_ISREG(st.st_mode)) throw FileError(err::kNotRegularFile, ShownFileName(path));
}

void CheckSingleLink(int fd, const std::filesystem::path& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0) throw FileError(FileErrorFromErrno(errno));
  if (st.st_nlink > 1) throw FileError(err::kSecondLink, ShownFileName(path));
}

int OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | kOpenNoFollowNoWait, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // ELOOP: the name is a symbolic link (dangling or not); EISDIR: a folder
    // opened for writing; ENXIO: a FIFO without a reader, or a device
    // without its driver.
    if (errno == ELOOP || errno == EISDIR || errno == ENXIO) {
      throw FileError(err::kNotRegularFile, ShownFileName(path));
    }
    throw FileError(FileErrorFromErrno(errno));
  }
  try {
    CheckRegularFile(fd, path);
    if ((flags & O_ACCMODE) != O_RDONLY) CheckSingleLink(fd, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // A regular file never blocks anyway; the flag goes so that the file
  // behaves as any other descriptor from here on.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace kx
