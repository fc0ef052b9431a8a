// A full disk for tests, made one of two ways:
//
// SmallDisk: a disk of a few hundred kilobytes at a folder (a drive folder
// of a headless machine) while the object lives. Where the process may
// mount (root), a real tmpfs is mounted over the folder and unmounted when
// the object goes, whatever the test did. Elsewhere a limit on the size of
// the files this process writes stands in for it (see FileSizeLimit): the
// disk's size for any one file, and once Fill has run, no byte at all. The
// test runs either way; it is never skipped.
//
// FileSizeLimit: files this process writes may not grow past a number of
// bytes while it lives (RLIMIT_FSIZE, with SIGXFSZ ignored, so the write
// past the limit fails with EFBIG as a write on a full disk fails). For
// tests that need the failure at an exact byte, which a tmpfs (whole pages)
// cannot give.
#ifndef KX_TESTING_SMALL_DISK_H_
#define KX_TESTING_SMALL_DISK_H_

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kx {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  void Set(uint64_t bytes);
  // Back to the limit there was before (the disk has room again); the
  // object still puts it back when it goes.
  void Lift();

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, int kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // True for a real tmpfs; false where the file-size limit stands in.
  bool mounted() const { return mounted_; }
  // Why the tmpfs could not be mounted.
  const std::string& why_not() const { return why_not_; }
  // Fills the disk with a file of this name until no byte more fits.
  void Fill(const std::string& name);
  // Removes the file Fill made: the disk has room again.
  void Unfill(const std::string& name);

 private:
  std::filesystem::path folder_;
  uint64_t bytes_;
  bool mounted_ = false;
  std::string why_not_;
  std::optional<FileSizeLimit> limit_;
};

}  // namespace kx

#endif  // KX_TESTING_SMALL_DISK_H_
