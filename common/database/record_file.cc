/*
 * Reads and writes numbered records through a cache of blocks. The blocks hold the bytes as
 * stored, still scrambled; Read unscrambles its own copy, and Write scrambles a copy, sends it to
 * the file and then patches the block if one is loaded. Opening, reopening and closing all drop
 * the blocks, so none outlives the file it came from.
 */
#include "common/database/record_file.h"

#include <algorithm>
#include <cstring>

#include "common/database/database_name.h"
#include "common/database/end_markers.h"
#include "common/database/header_file.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

namespace {
// A block is as many whole records as fit in 64 KiB (at least one). Blocks
// are kept up to 8 MiB in all (a whole data file of 9,999 records of up to
// about 800 bytes); past that they are dropped and read again.
constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kMaxBytesHeld = 8 * 1024 * 1024;
// With 9,999 records at most, this is record 10,000; higher numbers are read one at a time.
constexpr int kLastBlockedRecord = kMaxRecords + 1;  // the end markers included
}  // namespace

void RecordFile::Open(const Drives& drives, std::string_view db, std::string_view extension,
                      size_t record_size, const ScrambleKey& key) {
  path_ = drives.Resolve(FileSpec(db, extension));
  key_ = key;
  read_only_ = false;
  DropBlocks();
  file_.Open(path_, record_size);
  // For 31-byte records this gives 65536 / 31 = 2114 to a block. The inner max avoids a division
  // by zero, the outer one keeps a block from having no records.
  block_records_ = std::max<size_t>(1, kBlockBytes / std::max<size_t>(1, record_size));
}

// The pointer leads into a block and is good only until the blocks are next dropped, which another
// call may do; ReadStored copies the bytes at once.
const char* RecordFile::StoredRecord(int r) const {
  if (r < 1 || r > kLastBlockedRecord || block_records_ == 0) return nullptr;
  const size_t record_size = file_.record_size();
  // With 2114 records to a block, record 2114 is the last of block 0 and record 2115 the first of
  // block 1.
  const size_t index = static_cast<size_t>(r - 1) / block_records_;
  if (index >= blocks_.size()) blocks_.resize(index + 1);
  if (!blocks_[index]) {
    const size_t bytes = block_records_ * record_size;
    if (block_bytes_held_ + bytes > kMaxBytesHeld) DropBlocks();
    auto block = std::make_unique<char[]>(bytes);
    file_.ReadRecords(static_cast<int64_t>(index * block_records_) + 1, static_cast<int64_t>(block_records_),
                      block.get());
    // DropBlocks above may have emptied the vector after it was sized, so the slot has to be made
    // again.
    if (index >= blocks_.size()) blocks_.resize(index + 1);
    blocks_[index] = std::move(block);
    block_bytes_held_ += bytes;
  }
  return blocks_[index].get() + (static_cast<size_t>(r - 1) % block_records_) * record_size;
}

void RecordFile::DropBlocks() const {
  blocks_.clear();
  block_bytes_held_ = 0;
}

void RecordFile::OpenReadOnly(const Drives& drives, std::string_view db, std::string_view extension,
                              size_t record_size, const ScrambleKey& key) {
  path_ = drives.Resolve(FileSpec(db, extension));
  key_ = key;
  read_only_ = true;
  DropBlocks();
  file_.OpenReadOnly(path_, record_size);
  // Zero makes StoredRecord return null, and Write skip the block update.
  block_records_ = 0;  // read record by record
}

std::string RecordFile::Read(int r) const {
  std::string record = ReadStored(r);
  Unscramble(record, static_cast<uint16_t>(r), key_);
  return record;
}

std::string RecordFile::ReadStored(int r) const {
  if (const char* stored = StoredRecord(r)) return std::string(stored, file_.record_size());
  return file_.Read(r);
}

void RecordFile::Write(int r, std::string_view plain) {
  // Refused before anything is scrambled or written, so the file stays as it was.
  if (plain.size() != file_.record_size()) throw FileError(err::kFieldOverflow);
  std::string stored(plain);
  Scramble(stored, static_cast<uint16_t>(r), key_);
  try {
    file_.Write(r, stored);
  } catch (...) {
    // What reached the file is not known: read it again next time.
    DropBlocks();
    throw;
  }
  // A block not yet loaded needs no update: its first read will fetch the new bytes from the file.
  if (r >= 1 && block_records_ > 0) {
    const size_t index = static_cast<size_t>(r - 1) / block_records_;
    if (index < blocks_.size() && blocks_[index]) {
      std::memcpy(blocks_[index].get() + (static_cast<size_t>(r - 1) % block_records_) * stored.size(),
                  stored.data(), stored.size());
    }
  }
}

void RecordFile::Reopen() {
  // Taken before Close, as the file is opened again with it. The size does not change, so
  // block_records_ stays right.
  size_t size = file_.record_size();
  DropBlocks();
  file_.Close();
  if (read_only_) {
    file_.OpenReadOnly(path_, size);
  } else {
    file_.Open(path_, size);
  }
}

void RecordFile::Close() {
  DropBlocks();
  file_.Close();
}

// Each entry is tested before it is counted. Past the end of the file the entry reads as NUL,
// which also ends the count, so an index without end markers is not overrun.
int CountRecords(const RecordFile& index) {
  int n = 0;
  while (n < kMaxRecords && !IsIndexEnd(index.Read(n + 1))) ++n;
  return n;
}

void CreateDatabase(const Drives& drives, std::string_view db, const std::vector<FieldDef>& fields,
                    const ScrambleKey& key) {
  WriteHeader(drives, db, fields, key);
  // Scrambled as record 1, the position at which CountRecords first reads it back.
  std::string index = NewIndex();
  Scramble(index, 1, key);
  drives.WriteFileAtomic(FileSpec(db, kIndexExt), index);
}

}  // namespace kx
