// Drives and files. Drive letters A to H are the folders named A to H in the
// data root (the current directory of a real run); a drive whose folder is
// missing is not ready. Files are named as the programs name them, "A:NAME.EXT";
// only names of 1 to 8 characters from A-Z, 0-9 and !$#&@%_- with an optional
// extension of up to 3 such characters are accepted, so a name can never
// reach outside its drive folder.
#ifndef KX_PLATFORM_FILES_DRIVES_H_
#define KX_PLATFORM_FILES_DRIVES_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_error.h"
#include "platform/files/new_file.h"

namespace kx {

class Drives {
 public:
  explicit Drives(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // The path of "D:NAME.EXT"; throws FileError 64 for a bad name and 71 for
  // a drive that is not ready.
  std::filesystem::path Resolve(std::string_view file) const;
  // A file of the data root itself (such as PRT.CTL), checked like a name.
  std::filesystem::path RootFile(std::string_view name) const;

  bool DriveReady(char drive) const;
  bool Exists(std::string_view file) const;
  void Remove(std::string_view file) const;    // a missing file is no error
  // Renames a file within the drives; a file of the new name is replaced.
  void Rename(std::string_view from, std::string_view to) const;

  // Base names (upper case, no extension) of the files on the drive with the
  // given extension, in name order. Throws FileError 71 when not ready.
  std::vector<std::string> List(char drive, std::string_view extension) const;
  // Every file of the drive whose name the system accepts ("NAME.EXT"), in
  // name order, but the databases' lock files ("NAME.LCK") and commit
  // records ("NAME.CMT"). Throws
  // FileError 71 when not ready.
  std::vector<std::string> ListFiles(char drive) const;

  // Whole-file reads and writes. Only a regular file is read, never one
  // through a link (FileError 75, see regular_file.h); ReadFile throws 53
  // for a missing file, and 62 (Too much Input) for a file larger than
  // `limit` bytes, so a file of a format with a largest size is never read
  // past it.
  std::string ReadFile(std::string_view file, size_t limit = SIZE_MAX) const;
  // A file of the data root itself (such as PRT.CTL), read as ReadFile.
  std::string ReadRootFile(std::string_view name, size_t limit) const;
  // Writes a new file beside the old one, flushes it to the device and moves
  // it over the old one, so a reader sees either the old or the new file
  // (see NewFile, which also streams a large file written piece by piece).
  void WriteFileAtomic(std::string_view file, std::string_view bytes, const NewFileOptions& options = {}) const;
  // The permission bits of a regular file of the drives (no link
  // followed); nothing when there is none. For NewFileOptions::most_open.
  std::optional<mode_t> FileMode(std::string_view file) const;

 private:
  // The entries of a drive's folder; throws 71 when the drive is not ready.
  std::filesystem::directory_iterator DriveFolder(char drive) const;

  std::filesystem::path root_;
};

// True for a file name (without drive) the system accepts.
bool ValidFileName(std::string_view name);

}  // namespace kx

#endif  // KX_PLATFORM_FILES_DRIVES_H_
