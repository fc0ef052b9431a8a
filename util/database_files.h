// Whole databases on the drives: copying one database's files to another
// name, renaming them and removing them. A database is its header NAME.HDR,
// index NAME.INX, data NAME.DTA and, when the user has set smart keys,
// NAME.KEY; the key file travels with the other three but is never reported
// on its own.
#ifndef KX_UTIL_DATABASE_FILES_H_
#define KX_UTIL_DATABASE_FILES_H_

#include <string>
#include <string_view>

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
// numbers scramble them alike. Throws FileError; the old target file stays
// until the new one is complete.
void CopyRecordFile(const Drives& drives, std::string_view source, std::string_view target,
                    std::string_view extension, size_t record_size, const ScrambleKey& key, int per_batch,
                    CopyPosition& at);

// Copies NAME.KEY when the source has one, and removes the target's
// otherwise, so the copy never takes over another database's smart keys.
void CopyKeyFile(const Drives& drives, std::string_view source, std::string_view target);

// Removes the header, index and data files of `db` in this order, stopping
// at the first that cannot be removed (false), and then its key file.
bool RemoveDatabaseFiles(const Drives& drives, std::string_view db);

// Renames the header, index, data and key files of `from` to `to`. A file
// `from` lacks (a never-opened data file, no smart keys) is not carried
// along, and a stray file of that kind under the new name is removed, so the
// new name holds exactly what the old one held. When a rename fails the
// names already changed are put back, so the database stays usable under its
// old name, and the FileError is thrown on.
void RenameDatabase(const Drives& drives, std::string_view from, std::string_view to);

}  // namespace kx

#endif  // KX_UTIL_DATABASE_FILES_H_
