// Whole files of records moved through a memory batch, as the copy and the
// merge move them: the batch size taken from the free memory, and a reader
// that hands out a file's records a batch at a time, from record 1 up to and
// including the end marker (the first record that begins with "\" once
// unscrambled), or up to the end of the file when it has none.
//
// Records come out as stored, still scrambled: a copy writes them back under
// the same numbers with the same key, which gives the same bytes, and a
// caller that needs the plain text unscrambles its own copy.
#ifndef KX_UTIL_RECORD_BATCH_H_
#define KX_UTIL_RECORD_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/database/scrambler.h"
#include "platform/files/mapped_file.h"

namespace kx {

// Memory kept back from the batch, and the largest batch size.
inline constexpr size_t kBatchReserve = 3000;
inline constexpr int kMaxBatchSize = 50;

// The batch size B for records of `record_size` bytes:
// (free memory - 3000) / record size - 1, rounded to the nearest whole
// number, at most 50. Little memory gives 1 or less.
int ComputeBatchSize(size_t free_memory, size_t record_size);

// Records a batch of size B holds: B - 1, at least one.
inline int RecordsPerBatch(int batch_size) { return batch_size > 2 ? batch_size - 1 : 1; }

class RecordBatchReader {
 public:
  // Opens a file to be read from record 1, with at most `max_records` of it
  // looked at. A missing file reads as an empty one. Throws FileError.
  void Open(const std::filesystem::path& path, size_t record_size, const ScrambleKey& key, int64_t max_records);
  void Close();

  // Reads up to `count` records into `batch` (replacing what it held), one
  // after the other as stored; the batch ends early after the end marker or
  // at the end of the file. Returns the number of records read, 0 once the
  // end marker or the end of the file has been passed.
  int ReadBatch(int count, std::string& batch);

  // The number of the next record to read.
  int64_t next_record() const { return next_; }
  // True once the end marker was read (false for a file that just ended).
  bool found_end_marker() const { return found_end_; }
  bool done() const { return done_; }
  // Records in the file as far as it is looked at (a part record counts).
  int64_t records_in_file() const { return file_.mapped_records(); }
  size_t record_size() const { return record_size_; }

 private:
  MappedFile file_;
  size_t record_size_ = 0;
  ScrambleKey key_;
  int64_t next_ = 1;
  bool found_end_ = false;
  bool done_ = false;
};

// True when the stored record `record` of number `number` is an end marker.
bool IsStoredEndMarker(const char* record, int64_t number, const ScrambleKey& key);

}  // namespace kx

#endif  // KX_UTIL_RECORD_BATCH_H_
