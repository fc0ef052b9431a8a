// A small disk for tests of a full disk: a tmpfs of a few hundred kilobytes
// mounted over a folder (a drive folder of a headless machine) while the
// object lives, and unmounted when it goes, whatever the test did. Mounting
// needs root; a test checks mounted() and skips when it is false.
#ifndef KX_TESTING_SMALL_DISK_H_
#define KX_TESTING_SMALL_DISK_H_

#include <filesystem>
#include <string>

namespace kx {

class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, int kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Why it could not be mounted.
  const std::string& why_not() const { return why_not_; }
  // Fills the disk with a file of this name until no byte more fits.
  void Fill(const std::string& name) const;

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace kx

#endif  // KX_TESTING_SMALL_DISK_H_
