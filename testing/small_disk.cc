/*
 * Makes writes run out of room, by a tmpfs of fixed size or by a limit on file size that holds for
 * the whole process. The constructor chooses, and filling and unfilling follow that choice by
 * whether the limit object exists.
 */
#include "testing/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kx {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &saved_);
  // Ignored before the limit is set, as the signal's default action ends the process.
  old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
  Set(bytes);
}

FileSizeLimit::~FileSizeLimit() {
  // The limit goes first, so it is never in force with the old handler back.
  Lift();
  ::signal(SIGXFSZ, old_handler_);
}

void FileSizeLimit::Set(uint64_t bytes) {
  rlimit limit = saved_;
  // Only the soft limit changes; an unprivileged process could not raise a lowered hard limit
  // again.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

void FileSizeLimit::Lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

SmallDisk::SmallDisk(const std::filesystem::path& folder, int kilobytes)
    : folder_(folder), bytes_(static_cast<uint64_t>(kilobytes) * 1024) {
  std::filesystem::create_directories(folder_);
  if (::geteuid() != 0) {
    why_not_ = "mounting a small tmpfs needs root";
  } else {
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    if (::mount("kx-small-disk", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
      return;
    }
    why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  limit_.emplace(bytes_);
}

SmallDisk::~SmallDisk() {
  if (!mounted_) return;
  // A plain unmount fails while a file there is open; the lazy one still frees the folder's name.
  if (::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill(const std::string& name) {
  const int fd = ::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (limit_) {
    // No file may grow any more.
    limit_->Set(0);
  } else {
    const std::string block(4096, 'F');
    // Halving from 4096 down to 1 uses up the last odd bytes; a short or failed write moves on to
    // the next size.
    for (size_t size = block.size(); size >= 1; size /= 2) {
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
  }
  ::close(fd);
}

void SmallDisk::Unfill(const std::string& name) {
  std::filesystem::remove(folder_ / name);
  if (limit_) limit_->Set(bytes_);
}

}  // namespace kx
