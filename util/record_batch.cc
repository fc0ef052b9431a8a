/*
 * Sizes batches from the free memory and reads a record file from front to back. Open fixes the
 * record size and key that later ReadBatch calls use, and closes first so that a reader can be
 * used again. The record number picks both the place in the file and the unscrambling, so one
 * counter serves both.
 */
#include "util/record_batch.h"

#include <cmath>

#include "common/database/end_markers.h"
#include "platform/files/file_error.h"

namespace kx {

int ComputeBatchSize(size_t free_memory, size_t record_size) {
  if (record_size == 0) return 1;
  // Worked in double because 2000 - 3000 would wrap around in size_t; with records of 100 bytes it
  // gives -10 - 1 = -11.
  const double size = (static_cast<double>(free_memory) - static_cast<double>(kBatchReserve)) /
                          static_cast<double>(record_size) -
                      1;
  if (size >= kMaxBatchSize) return kMaxBatchSize;
  return static_cast<int>(std::lround(size));
}

bool IsStoredEndMarker(const char* record, int64_t number, const ScrambleKey& key) {
  // The first byte unscrambles the same alone as at the head of its record:
  // the running step depends only on the bytes before it.
  char first = record[0];
  Unscramble(&first, 1, static_cast<uint16_t>(number), key);
  return first == kEndMark;
}

void RecordBatchReader::Open(const std::filesystem::path& path, size_t record_size, const ScrambleKey& key,
                             int64_t max_records) {
  Close();
  record_size_ = record_size;
  key_ = key;
  try {
    file_.OpenReadOnly(path, record_size, max_records);
  } catch (const FileError& e) {
    if (e.number() != err::kFileNotFound) throw;
  }
}

void RecordBatchReader::Close() {
  file_.Close();
  next_ = 1;
  found_end_ = false;
  done_ = false;
}

int RecordBatchReader::ReadBatch(int count, std::string& batch) {
  batch.clear();
  int read = 0;
  while (read < count && !done_) {
    if (next_ > file_.mapped_records()) {
      done_ = true;
      break;
    }
    batch.resize(batch.size() + record_size_);
    // Taken after the resize, which may move the buffer.
    char* record = batch.data() + batch.size() - record_size_;
    file_.Read(next_, record);
    ++read;
    if (IsStoredEndMarker(record, next_, key_)) {
      found_end_ = true;
      done_ = true;
    }
    ++next_;
  }
  return read;
}

}  // namespace kx
