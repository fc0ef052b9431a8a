/*
 * Reads and writes a database's numbered records through a RandomFile, scrambling them on the way
 * in and unscrambling them on the way out. Open or OpenReadOnly comes first, as it sets the path
 * and key that later calls use.
 */
#include "common/record_file.h"

#include "common/database_name.h"
#include "common/header_file.h"
#include "platform/file_error.h"

namespace kx {

void RecordFile::Open(const Drives& drives, std::string_view db, std::string_view extension,
                      size_t record_size, const ScrambleKey& key) {
  path_ = drives.Resolve(FileSpec(db, extension));
  key_ = key;
  file_.Open(path_, record_size);
}

void RecordFile::OpenReadOnly(const Drives& drives, std::string_view db, std::string_view extension,
                              size_t record_size, const ScrambleKey& key) {
  path_ = drives.Resolve(FileSpec(db, extension));
  key_ = key;
  file_.OpenReadOnly(path_, record_size);
}

std::string RecordFile::Read(int r) const {
  std::string record = file_.Read(r);
  Unscramble(record, static_cast<uint16_t>(r), key_);
  return record;
}

void RecordFile::Write(int r, std::string_view plain) {
  // A record of another size is neither padded nor cut, and is refused before the file is touched.
  if (plain.size() != file_.record_size()) throw FileError(err::kFieldOverflow);
  std::string stored(plain);
  Scramble(stored, static_cast<uint16_t>(r), key_);
  file_.Write(r, stored);
}

void RecordFile::Reopen() {
  // Taken before Close, because opening again needs the same size.
  size_t size = file_.record_size();
  file_.Close();
  file_.Open(path_, size);
}

int CountRecords(const RecordFile& index) {
  // Records are numbered from 1, so with n entries counted the next to test is n + 1.
  int n = 0;
  while (n < kMaxRecords && !IsIndexEnd(index.Read(n + 1))) ++n;
  return n;
}

void CreateDatabase(const Drives& drives, std::string_view db, const std::vector<FieldDef>& fields,
                    const ScrambleKey& key) {
  WriteHeader(drives, db, fields, key);
  std::string index(kNewIndexBytes, '\\');
  // Scrambled as one block at position 1, the position Read uses for the first entry.
  Scramble(index, 1, key);
  drives.WriteFileAtomic(FileSpec(db, ".INX"), index);
}

}  // namespace kx
