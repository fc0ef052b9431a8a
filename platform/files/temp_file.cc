#include "platform/files/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_error.h"
#include "platform/files/live_temp_files.h"
#include "platform/files/regular_file.h"

namespace kx {

HeldTempFile CreateHeldTempFile(const std::filesystem::path& path, int access, mode_t mode) {
  HeldTempFile made;
  // Noted before it exists, so a signal the moment it is made removes it.
  made.slot = NoteLiveTempFile(path);
  const int fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | kOpenNoFollowNoWait, mode);
  if (fd < 0) {
    const int e = errno;
    ForgetLiveTempFile(made.slot);
    errno = e;
    return {};
  }
  // Held from now on, so no other run takes it for stale; one that did in
  // the moment before has removed it, and the name counts as taken.
  if (!HoldTempFile(fd, path)) {
    ForgetLiveTempFile(made.slot);
    ::close(fd);
    errno = EEXIST;
    return {};
  }
  made.fd = fd;
  return made;
}

HeldTempFile MakeTempFileInPlace(const std::filesystem::path& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Whatever stands under the name goes first, unless a live run holds
    // it: the file is never written through a name that was there before (a
    // link, or a file with a second name elsewhere).
    const int old = ::open(path.c_str(), O_RDONLY | kOpenNoFollowNoWait);
    if (old >= 0) {
      struct stat st;
      if (::fstat(old, &st) == 0 && S_ISREG(st.st_mode) && !HoldTempFile(old, path)) {
        // Held by a live run: its file, not ours. One that went from under
        // the name in the meantime is tried again.
        struct stat named;
        const bool same =
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
        ::close(old);
        if (same) return {};
        continue;
      }
      // Removed while held, so a run making the file in this moment finds
      // it gone and makes its own.
      const int removed = ::unlink(path.c_str());
      const int e = errno;
      ::close(old);
      if (removed != 0 && e != ENOENT) throw FileError(FileErrorFromErrno(e));
    } else if (errno == ELOOP || errno == ENXIO || errno == EISDIR) {
      // A link or a special file planted under the name is removed, never
      // followed.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError(err::kBadFileMode);
    } else if (errno != ENOENT) {
      throw FileError(FileErrorFromErrno(errno));
    }
    const HeldTempFile made = CreateHeldTempFile(path, O_RDWR, 0600);
    if (made.fd >= 0) return made;
    // Made, or taken for stale, by another run in the meantime.
    if (errno != EEXIST) throw FileError(FileErrorFromErrno(errno));
  }
  throw FileError(err::kFileExists);
}

}  // namespace kx
