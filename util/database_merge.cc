#include "util/database_merge.h"

#include <algorithm>

#include "common/database/database_commit.h"
#include "common/database/database_name.h"
#include "common/database/end_markers.h"
#include "platform/files/file_extensions.h"
#include "platform/files/new_file.h"
#include "platform/files/random_file.h"
#include "util/database_files.h"

namespace kx {

namespace {

// Records read at a time while the first database's end is sought and the
// second database is counted.
constexpr int kScanBatch = 256;

}  // namespace

DatabaseMerge::DatabaseMerge(const Drives& drives, std::string first, std::string second, Layout layout,
                             ScrambleKey key)
    : drives_(drives),
      first_(std::move(first)),
      second_(std::move(second)),
      layout_(std::move(layout)),
      key_(key),
      record_size_(static_cast<size_t>(layout_.record_size())) {}

void DatabaseMerge::AddEntry(const char* plain_record, int number) {
  const size_t at = entries_.size();
  entries_.resize(at + static_cast<size_t>(layout_.entry_size));
  WriteIndexEntry(layout_, plain_record, number, entries_.data() + at);
}

std::string DatabaseMerge::UtilityEndMarker() const {
  return MergeEndMarker(record_size_);
}

int DatabaseMerge::LocateEnd() {
  RecordBatchReader reader;
  reader.Open(drives_.Resolve(FileSpec(first_, kDataExt)), record_size_, key_, kMaxRecords + 1);
  entries_.clear();
  std::string batch;
  std::string plain;
  for (;;) {
    const int64_t first_number = reader.next_record();
    const int read = reader.ReadBatch(kScanBatch, batch);
    if (read == 0) break;
    for (int i = 0; i < read; ++i) {
      const int number = static_cast<int>(first_number + i);
      const char* stored = batch.data() + static_cast<size_t>(i) * record_size_;
      if (reader.found_end_marker() && i == read - 1) break;
      plain.assign(stored, record_size_);
      Unscramble(plain, static_cast<uint16_t>(number), key_);
      AddEntry(plain.data(), number);
    }
  }
  p0_ = static_cast<int>(reader.next_record()) - (reader.found_end_marker() ? 1 : 0);
  return p0_;
}

bool DatabaseMerge::MergedFitsLimit() {
  RecordBatchReader reader;
  reader.Open(drives_.Resolve(FileSpec(second_, kDataExt)), record_size_, key_, kMaxRecords + 1);
  const int64_t first_records = p0_ - 1;
  // The file's length bounds the second database's count; only one that
  // might pass the limit is read through.
  if (first_records + reader.records_in_file() <= kMaxRecords) return true;
  std::string batch;
  while (reader.ReadBatch(kScanBatch, batch) > 0) {
  }
  const int64_t second_records = reader.next_record() - 1 - (reader.found_end_marker() ? 1 : 0);
  return first_records + second_records <= kMaxRecords;
}

int DatabaseMerge::Append(int per_batch, NewFile& data) {
  RecordBatchReader reader;
  reader.Open(drives_.Resolve(FileSpec(second_, kDataExt)), record_size_, key_, kMaxRecords + 1);
  entries_.resize(static_cast<size_t>(p0_ - 1) * static_cast<size_t>(layout_.entry_size));
  RandomFile old;
  old.OpenReadOnly(drives_.Resolve(FileSpec(first_, kDataExt)), record_size_);
  const uint64_t old_size = old.SizeBytes();
  // The first database's records, as stored.
  std::string batch;
  for (int p = 1; p < p0_; p += kScanBatch) {
    const int count = std::min(kScanBatch, p0_ - p);
    batch.resize(static_cast<size_t>(count) * record_size_);
    old.ReadRecords(p, count, batch.data());
    position_ = p;
    data.Append(batch);
  }
  int p = p0_;
  int appended = 0;
  for (;;) {
    const int64_t q = reader.next_record();
    const int read = reader.ReadBatch(per_batch, batch);
    if (read == 0) break;
    // Each record passes from the second database's numbering to the
    // first's in place in the batch, its index entry built on the way.
    for (int i = 0; i < read; ++i) {
      char* record = batch.data() + static_cast<size_t>(i) * record_size_;
      Unscramble(record, record_size_, static_cast<uint16_t>(q + i), key_);
      if (record[0] != kEndMark) ++appended;
      AddEntry(record, p + i);
      Scramble(record, record_size_, static_cast<uint16_t>(p + i), key_);
    }
    position_ = p;
    data.Append(batch);
    p += read;
  }
  if (!reader.found_end_marker()) {
    // The second database's data file just ended: the merged one still needs
    // its end.
    std::string marker = UtilityEndMarker();
    AddEntry(marker.data(), p);
    Scramble(marker, static_cast<uint16_t>(p), key_);
    position_ = p;
    data.Append(marker);
    ++p;
  }
  // What the old file held past the merged records stays, as it would
  // have had the records been written over it.
  const uint64_t merged_size = static_cast<uint64_t>(p - 1) * record_size_;
  if (old_size > merged_size) {
    const int64_t first = p;
    const int64_t count = static_cast<int64_t>((old_size - merged_size + record_size_ - 1) / record_size_);
    std::string tail(static_cast<size_t>(count) * record_size_, '\0');
    old.ReadRecords(first, count, tail.data());
    tail.resize(static_cast<size_t>(old_size - merged_size));
    data.Append(tail);
  }
  old.Close();
  return appended;
}

void DatabaseMerge::RebuildIndex(NewFile& index_file) {
  const size_t entry_size = static_cast<size_t>(layout_.entry_size);
  std::string index = entries_;
  for (size_t at = 0, r = 1; at < index.size(); at += entry_size, ++r) {
    Scramble(index.data() + at, entry_size, static_cast<uint16_t>(r), key_);
  }
  position_ = 1;
  index_file.Append(index);
  position_ = static_cast<int>(index.size() / entry_size) + 1;
}

int DatabaseMerge::Write(int per_batch, const std::function<void(int appended)>& appended) {
  // The commit's order, recorded as F.CMT: R F.DTA, R F.INX.
  DatabaseCommit commit(drives_, first_);
  NewFile& data = commit.Replace(FileSpec(first_, kDataExt));
  NewFile& index = commit.Replace(FileSpec(first_, kIndexExt));
  const int count = Append(per_batch, data);
  if (appended) appended(count);
  RebuildIndex(index);
  commit.Commit();
  return count;
}

}  // namespace kx
