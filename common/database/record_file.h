// NAME.DTA and NAME.INX: files of fixed-size records read and written by
// number, scrambled in a protected database with the record's own number as
// the position. The caller's plain copy is never changed by a write.
//
// Records are read from the file in blocks of many records, kept until the
// file is closed or reopened, so a search that walks thousands of records
// makes a handful of reads instead of one for each record. Writes go to the
// file at once and into the block that holds the record. Nothing else
// writes the file while it is open here: only one program runs at a time,
// and it has one RecordFile for each file.
#ifndef KX_COMMON_DATABASE_RECORD_FILE_H_
#define KX_COMMON_DATABASE_RECORD_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "common/database/scrambler.h"
#include "platform/files/drives.h"
#include "platform/files/random_file.h"

namespace kx {

class RecordFile {
 public:
  // Opens (creating when missing) the file "db + extension" with records of
  // `record_size` bytes.
  void Open(const Drives& drives, std::string_view db, std::string_view extension, size_t record_size,
            const ScrambleKey& key);
  // Opens an existing file for reading only (also when it is opened
  // again).
  void OpenReadOnly(const Drives& drives, std::string_view db, std::string_view extension, size_t record_size,
                    const ScrambleKey& key);
  bool is_open() const { return file_.is_open(); }
  size_t record_size() const { return file_.record_size(); }

  // Record r unscrambled; past the end of the file it is all NUL.
  std::string Read(int r) const;
  // Record r as the file holds it, still scrambled (a repair looks at the
  // bytes themselves); past the end of the file it is all NUL.
  std::string ReadStored(int r) const;
  void Write(int r, std::string_view plain);
  uint64_t SizeBytes() const { return file_.SizeBytes(); }

  // Closes (putting what was written on the device) and opens again.
  void Reopen();
  void Close();

 private:
  // Record r as stored, from its block (read when missing); null for a
  // record beyond any block, which is read on its own.
  const char* StoredRecord(int r) const;
  void DropBlocks() const;

  RandomFile file_;
  bool read_only_ = false;
  size_t block_records_ = 0;  // records in one block
  mutable std::vector<std::unique_ptr<char[]>> blocks_;  // by block number, null: not read
  mutable size_t block_bytes_held_ = 0;
  std::filesystem::path path_;
  ScrambleKey key_;
};

// The number of records: entries before the first end marker, at most 9999.
int CountRecords(const RecordFile& index);

// Writes the header and the new index of 255 backslashes; the data file is
// made when it is first opened.
void CreateDatabase(const Drives& drives, std::string_view db, const std::vector<FieldDef>& fields,
                    const ScrambleKey& key);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_RECORD_FILE_H_
