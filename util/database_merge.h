// Merging a second database into a first one: the second's records are
// written behind the first's, the first of them over the first database's
// end marker, and the first database's index is built anew in physical
// order (entry r for data record r) with the first database's fields, whose
// header is the one that stays.
//
// The first database's data file and index are written anew beside its own
// (its records as stored, then the second's, then whatever its old file
// held past them) and put in place together by one database commit
// (common/database/database_commit.h): a failure or a stop before the commit leaves
// every file of the first database byte for byte as before, and one after
// it leaves the whole merge. Every record of the second database is read
// once and written once, its index entry built while it passes.
#ifndef KX_UTIL_DATABASE_MERGE_H_
#define KX_UTIL_DATABASE_MERGE_H_

#include <functional>
#include <string>

#include "common/database/field_layout.h"
#include "common/database/scrambler.h"
#include "platform/files/drives.h"
#include "platform/files/file_error.h"
#include "platform/files/new_file.h"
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
  // Writes into `data` the first database's records before p0 as stored,
  // then the second database's records from p0 on, `per_batch` at a time,
  // ending with the second's end marker (or a new one when its data file
  // has none), then whatever the first's old data file held past them.
  // Returns the number of records appended, end marker not counted. Throws
  // FileError.
  int Append(int per_batch, NewFile& data);
  // Writes the first database's index anew into `index`. Throws FileError.
  void RebuildIndex(NewFile& index);

  // The one write of a merge: Append, then RebuildIndex, `appended` told
  // the number of records appended in between, then the commit. Throws
  // FileError; the first database is then as it was.
  int Write(int per_batch, const std::function<void(int appended)>& appended);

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
  std::string entries_;  // plain index entries, in physical order
};

}  // namespace kx

#endif  // KX_UTIL_DATABASE_MERGE_H_
