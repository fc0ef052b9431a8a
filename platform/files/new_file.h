// A file written anew and moved over the file it replaces only when it is
// complete, so a reader sees either the old file or the whole new one.
//
// The new bytes go to a temporary file in the target's folder whose name is
// fresh ("NAME.EXT.new~" and six random characters) and is created with
// O_CREAT | O_EXCL | O_NOFOLLOW: it can never follow or reuse a file or link
// that someone planted there. Commit flushes it to the device, renames it
// over the target (a link planted under the target's name is replaced, not
// followed) and makes the rename durable. A NewFile dropped or abandoned
// before Commit removes its temporary file and leaves the target untouched.
// The temporary names are not valid file names of the system, so no drive
// listing ever shows them. The temporary file is held (an exclusive flock)
// by its run and removed when the run ends by a signal; one left by a run
// that is gone is removed by the next Create for the same target.
//
// The new file keeps the privacy of the one it replaces: it is written with
// the owner's bits only, and takes the permission bits (and, where the user
// may give it, the group) of the old file as it is put in place; a file
// that did not exist takes the user's umask. A file made from a database (a
// copy, an export, a list file) may be told the mode it must never be more
// open than (the source's data file): its group and other bits are then
// only those that mode has too. A file the user could not write in place is
// never replaced: Create refuses it as Protected Disk (70), and so does a
// disk that cannot be written.
#ifndef KX_PLATFORM_FILES_NEW_FILE_H_
#define KX_PLATFORM_FILES_NEW_FILE_H_

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kx {

struct NewFileOptions {
  // The mode of the file this one is made from: the new file's group and
  // other bits never pass it.
  std::optional<mode_t> most_open;
  // Written for a database commit (common/database/database_commit.h): its temporary
  // name is "NAME.EXT.cmt~" and six random characters, which only the
  // commit's own recovery removes when it is left over, since a commit
  // record may still name it.
  bool for_commit = false;
};

class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Creates the temporary file for `target`. Throws FileError (70 when the
  // target cannot be written in place).
  void Create(const std::filesystem::path& target, const NewFileOptions& options = {});
  bool is_open() const { return fd_ >= 0; }
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temp_path() const { return temp_; }

  // Writes at the end of what was written so far. Throws FileError; the
  // file stays usable, so the same piece can be written again.
  void Append(std::string_view bytes);
  // Writes at a byte offset (for files of records written by number).
  void WriteAt(uint64_t offset, std::string_view bytes);
  uint64_t size() const { return size_; }

  // Flushes, renames over the target and syncs the folder. On failure
  // throws FileError, and the temporary file is removed.
  void Commit();
  // Flushes and gives the file the name `name` in the same folder only when
  // no file has that name: returns false, keeping the temporary file for
  // another name, when one has. On failure throws FileError, and the
  // temporary file is removed.
  bool CommitNew(const std::filesystem::path& name);
  // Removes the temporary file; the target is untouched.
  void Abandon();

  // For a database commit, which puts several new files in place under one
  // record. Seal flushes the file and gives it its mode, keeping it held;
  // on failure throws FileError, and the temporary file is removed. Keep:
  // a stopping signal no longer removes it (a commit record names it).
  // LetGo: the file is closed and forgotten where it stands (the commit
  // renamed it over its target, or left it to the record's recovery).
  void Seal();
  void Keep();
  void LetGo();

 private:
  // Flushes the bytes to the device, keeping the file open (and so held,
  // see live_temp_files.h) until it has its name; on failure removes the
  // temporary file and throws FileError.
  void Flush();
  // After the temporary file was given its name: closes it and forgets it.
  void Named();

  // Gives the file the mode (and group) worked out at Create.
  void ApplyMode();

  int fd_ = -1;
  int live_slot_ = -1;    // see live_temp_files.h
  mode_t mode_ = 0600;    // the mode the file takes before it is named
  gid_t group_ = static_cast<gid_t>(-1);  // the old file's group, or -1
  bool flushed_ = false;  // flushed, waiting for a free name (CommitNew)
  uint64_t size_ = 0;
  std::filesystem::path target_;
  std::filesystem::path temp_;
};

// Flushes a folder's entries (a new or renamed file's name) to the device.
void SyncFolder(const std::filesystem::path& folder);

// The permission bits of a regular file standing under `path` (no link
// followed); nothing when there is none. For NewFileOptions::most_open.
std::optional<mode_t> FileMode(const std::filesystem::path& path);

// The user's umask.
mode_t UserUmask();

}  // namespace kx

#endif  // KX_PLATFORM_FILES_NEW_FILE_H_
