// Merging a second database into a first one: the second's records are
// written behind the first's, the first of them over the first database's
// end marker, and the first database's index is built anew in physical
// order (entry r for data record r) with the first database's fields, whose
// header is the one that stays.
//
// Every record is read once and written once: the index entries are built
// while the records pass, and the new index is written beside the old one
// and moved over it only when complete. When a write fails, RestoreEnd cuts
// the first database's data file back to its old length and writes back the
// bytes the appending overwrote (its old end marker and anything behind it);
// with its old index still in place, every file of the first database is
// then byte for byte as before, and a repair finds no appended record.
#ifndef KX_UTIL_DATABASE_MERGE_H_
#define KX_UTIL_DATABASE_MERGE_H_

#include <functional>
#include <optional>
#include <string>

#include "common/field_layout.h"
#include "common/scrambler.h"
#include "platform/drives.h"
#include "platform/file_error.h"
#include "platform/random_file.h"
#include "util/record_batch.h"

namespace kx {

class DatabaseMerge {
 public:
  // Both databases are read and written with `key` and with the first
  // database's layout (the two record sizes are equal).
  DatabaseMerge(const Drives& drives, std::string first, std::string second, Layout layout, ScrambleKey key);

  // Reads the first database up to its end marker and returns its record
  // number p0 (one past the end of a data file without an end marker).
  // Throws FileError.
  int LocateEnd();
  // Whether the merged database would hold at most 9999 records (after
  // LocateEnd). Throws FileError.
  bool MergedFitsLimit();
  // Appends the second database's records from p0 on, `per_batch` at a
  // time, ending with the second's end marker (or a new one when its data
  // file has none). Returns the number of records appended, end marker not
  // counted. Throws FileError.
  int Append(int per_batch);
  // Writes the first database's index anew. Throws FileError.
  void RebuildIndex();
  // After a failure of Append or RebuildIndex: the first database's data
  // file as it was before Append. Throws FileError.
  void RestoreEnd();

  // The one write of a merge: Append, then RebuildIndex, `appended` told
  // the number of records appended in between. When either fails the first
  // database is put back as it was (RestoreEnd) and the FileError is thrown
  // on; a failure of the putting back is kept in restore_error().
  int Write(int per_batch, const std::function<void(int appended)>& appended);
  const std::optional<FileError>& restore_error() const { return restore_error_; }

  // The record (or, while the index is written, the index entry) being
  // written: where a failed merge stopped.
  int position() const { return position_; }

 private:
  void AddEntry(const char* plain_record, int number);
  std::string UtilityEndMarker() const;

  const Drives& drives_;
  std::string first_;
  std::string second_;
  Layout layout_;
  ScrambleKey key_;
  size_t record_size_;
  int p0_ = 0;
  int position_ = 0;
  bool appending_ = false;   // Append has begun to write
  uint64_t old_size_ = 0;    // the first database's data file before Append
  std::string old_tail_;     // its records from p0 on, as stored
  std::string entries_;  // plain index entries, in physical order
  RandomFile data_;
  std::optional<FileError> restore_error_;
};

}  // namespace kx

#endif  // KX_UTIL_DATABASE_MERGE_H_
