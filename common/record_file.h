// NAME.DTA and NAME.INX: files of fixed-size records read and written by
// number, scrambled in a protected database with the record's own number as
// the position. The caller's plain copy is never changed by a write.
#ifndef KX_COMMON_RECORD_FILE_H_
#define KX_COMMON_RECORD_FILE_H_

#include <string>
#include <string_view>

#include "common/field_layout.h"
#include "common/scrambler.h"
#include "platform/drives.h"
#include "platform/random_file.h"

namespace kx {

class RecordFile {
 public:
  // Opens (creating when missing) the file "db + extension" with records of
  // `record_size` bytes.
  void Open(const Drives& drives, std::string_view db, std::string_view extension, size_t record_size,
            const ScrambleKey& key);
  // Opens an existing file for reading only.
  void OpenReadOnly(const Drives& drives, std::string_view db, std::string_view extension, size_t record_size,
                    const ScrambleKey& key);
  bool is_open() const { return file_.is_open(); }
  size_t record_size() const { return file_.record_size(); }

  // Record r unscrambled; past the end of the file it is all NUL.
  std::string Read(int r) const;
  void Write(int r, std::string_view plain);
  uint64_t SizeBytes() const { return file_.SizeBytes(); }

  // Closes (putting what was written on the device) and opens again.
  void Reopen();
  void Close() { file_.Close(); }

 private:
  RandomFile file_;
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

#endif  // KX_COMMON_RECORD_FILE_H_
