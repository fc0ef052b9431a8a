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

#include "common/database/field_layout.h"
#include "common/database/scrambler.h"
#include "platform/files/drives.h"
#include "platform/files/file_extensions.h"
#include "platform/files/new_file.h"

namespace kx {

// A database exists when its header exists. A drive that is not ready or a
// name the drives refuse counts as no database.
bool DatabaseExists(const Drives& drives, std::string_view db);
bool FileExists(const Drives& drives, std::string_view file);

// Where a copy stands: the number of the record (or, for the header, the
// line) that is being written, reported when the copy fails.
struct CopyPosition {
  int line = 0;
};

// Writes into `out` the bytes of `source`'s header, exactly as stored (a
// scrambled header stays scrambled). Throws FileError.
void CopyHeaderFile(const Drives& drives, std::string_view source, NewFile& out, CopyPosition& at);

// Writes into `out` the records of `source` + `extension`, from record 1 up
// to and including the end marker (or to the end of the source file when it
// has none), `per_batch` records at a time. Nothing after the end marker is
// written, so a longer old target leaves no tail behind. Records keep their
// bytes: the same key and the same record numbers scramble them alike.
// Returns the records before the end marker. Throws FileError.
int CopyRecordFile(const Drives& drives, std::string_view source, std::string_view extension, size_t record_size,
                   const ScrambleKey& key, int per_batch, NewFile& out, CopyPosition& at);

// What a copy tells as it goes: each file's extension before it is copied,
// and the records per batch for a file of records of that size.
struct CopyFileSteps {
  std::function<void(std::string_view extension)> before_file;
  std::function<int(size_t record_size)> records_per_batch;
};

// The one write of a copy: the target's header, index, data and key files
// made anew from the source's (see the functions above), with the source's
// key and sizes, and put in place by one database commit
// (common/database/database_commit.h). The source's key file travels with it; a key
// file of an old target goes when the source has none, so the copy never
// takes over another database's smart keys. Nothing of the copy is more
// open than the source's data file. A failure before the commit leaves the
// target as it was (an old database of that name whole, a new name
// without any file) and throws the FileError on. Returns the data records
// copied.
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

// The one write of a delete: the header, index, data and key files removed
// by one database commit. When the commit cannot be begun nothing is
// touched; when it stops half way (its record left for the next open to
// finish) the files still there are told as not removed.
DeletedFiles DeleteDatabaseFiles(const Drives& drives, std::string_view db);

// The one write of a rename: the header, index, data and key files of
// `from` moved to `to` (on the same drive) by one database commit. A file
// `from` lacks (a never-opened data file, no smart keys) is not carried
// along, and a stray file of that kind under the new name is removed, so the
// new name holds exactly what the old one held. Throws FileError; the
// database is then whole under its old name, or, when the commit stopped
// half way, under the new one once the next open has finished it.
void RenameDatabase(const Drives& drives, std::string_view from, std::string_view to);

}  // namespace kx

#endif  // KX_UTIL_DATABASE_FILES_H_
