// Whole databases on the drives: copying one database's files to another
// name, renaming them and removing them. A database is its header NAME.HDR,
// index NAME.INX, data NAME.DTA and, when the user has set smart keys,
// NAME.KEY; the key file travels with the other three but is never reported
// on its own.
#ifndef KX_UTIL_DATABASE_FILES_H_
#define KX_UTIL_DATABASE_FILES_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/field_layout.h"
#include "common/scrambler.h"
#include "platform/drives.h"

namespace kx {

// The extensions in the order the files are renamed and removed.
inline constexpr std::string_view kHeaderExt = ".HDR";
inline constexpr std::string_view kIndexExt = ".INX";
inline constexpr std::string_view kDataExt = ".DTA";
inline constexpr std::string_view kKeyExt = ".KEY";

// A database exists when its header exists. A drive that is not ready or a
// name the drives refuse counts as no database.
bool DatabaseExists(const Drives& drives, std::string_view db);
bool FileExists(const Drives& drives, std::string_view file);

// Where a copy stands: the number of the record (or, for the header, the
// line) that is being written, reported when the copy fails.
struct CopyPosition {
  int line = 0;
};

// Writes the header file of `target` anew with the bytes of `source`'s
// header, exactly as stored (a scrambled header stays scrambled). Throws
// FileError.
void CopyHeaderFile(const Drives& drives, std::string_view source, std::string_view target, CopyPosition& at);

// Writes the file `target` + `extension` anew with the records of `source` +
// `extension`, from record 1 up to and including the end marker (or to the
// end of the source file when it has none), `per_batch` records at a time.
// Nothing after the end marker is written, so a longer old target leaves no
// tail behind. Records keep their bytes: the same key and the same record
// numbers scramble them alike. Returns the records before the end marker.
// Throws FileError; the old target file stays until the new one is
// complete.
int CopyRecordFile(const Drives& drives, std::string_view source, std::string_view target,
                    std::string_view extension, size_t record_size, const ScrambleKey& key, int per_batch,
                    CopyPosition& at);

// Copies NAME.KEY when the source has one, and removes the target's
// otherwise, so the copy never takes over another database's smart keys.
void CopyKeyFile(const Drives& drives, std::string_view source, std::string_view target);

// Removes the header, index and data files of `db` in this order, stopping
// at the first that cannot be removed (false), and then its key file.
bool RemoveDatabaseFiles(const Drives& drives, std::string_view db);

// What a copy tells as it goes: each file's extension before it is copied,
// and the records per batch for a file of records of that size.
struct CopyFileSteps {
  std::function<void(std::string_view extension)> before_file;
  std::function<int(size_t record_size)> records_per_batch;
};

// The one write of a copy: the target's header, index, data and key files
// made anew from the source's (see the functions above), with the source's
// key and sizes. From the first byte written to the last, a failure
// removes the target's files, so that a half-made copy never passes for a
// backup, and the FileError is thrown on. Returns the data records copied.
int WriteDatabaseCopy(const Drives& drives, std::string_view source, std::string_view target,
                      const Layout& layout, const ScrambleKey& key, const CopyFileSteps& steps, CopyPosition& at);

// How the removal of one file of a deleted database went.
enum class FileRemoval { kRemoved, kMissing, kFailed };
struct DeletedFiles {
  bool header_removed = false;  // false: nothing else was touched
  std::string header_error;
  FileRemoval index = FileRemoval::kMissing, data = FileRemoval::kMissing;
  std::string index_error, data_error, key_error;  // kFailed: why
};

// The one write of a delete: the header first (when it cannot go, nothing
// else is touched), then the index, the data and the key file, each as far
// as it goes.
DeletedFiles DeleteDatabaseFiles(const Drives& drives, std::string_view db);

// The one write of a rename: the header, index, data and key files of
// `from` renamed to `to`. A file `from` lacks (a never-opened data file, no
// smart keys) is not carried along, and a stray file of that kind under the
// new name is removed, so the new name holds exactly what the old one held.
// When a rename fails the names already changed are put back, so the
// database stays usable under its old name, and the FileError is thrown on.
void RenameDatabase(const Drives& drives, std::string_view from, std::string_view to);

}  // namespace kx

#endif  // KX_UTIL_DATABASE_FILES_H_
