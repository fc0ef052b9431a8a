#include "import/database_import.h"

#include <algorithm>
#include <string>

#include "common/database_name.h"
#include "platform/file_error.h"
#include "platform/new_file.h"
#include "platform/random_file.h"

namespace kx {

namespace {

// Records are gathered and written in pieces of about this size.
constexpr size_t kPieceBytes = 1 << 18;

void WritePiece(NewFile& file, std::string& pending) {
  if (pending.empty()) return;
  file.Append(pending);
  pending.clear();
}

// Puts the replaced data file back from its copy still open (or removes the
// new one when there was none).
void PutBackOldData(const Drives& drives, const std::string& data_name, const RandomFile& old) {
  if (!old.is_open()) {
    drives.Remove(data_name);
    return;
  }
  NewFile back;
  back.Create(drives.Resolve(data_name));
  const uint64_t size = old.SizeBytes();
  std::string piece(old.record_size(), '\0');
  for (uint64_t offset = 0, r = 1; offset < size; offset += piece.size(), ++r) {
    old.Read(static_cast<int64_t>(r), piece.data());
    back.Append(std::string_view(piece).substr(0, std::min<uint64_t>(piece.size(), size - offset)));
  }
  back.Commit();
}

}  // namespace

ImportResult ImportDatabase(const Drives& drives, std::string_view db, const Layout& layout,
                            const ScrambleKey& key, RecordReader& reader) {
  ImportResult result;
  const std::string data_name = FileSpec(db, ".DTA");
  const std::string index_name = FileSpec(db, ".INX");
  try {
    NewFile data;
    NewFile index;
    data.Create(drives.Resolve(data_name));
    index.Create(drives.Resolve(index_name));

    std::string data_pending;
    std::string index_pending;
    std::string record;
    std::string entry(static_cast<size_t>(layout.entry_size), ' ');
    int k = 1;
    for (;;) {
      const ReadOutcome outcome = reader.Next(&record);
      if (outcome == ReadOutcome::kEnd) break;
      // Leaving here drops both new files: the database stays as it was.
      if (outcome == ReadOutcome::kEndsInsideTuple) {
        result.status = ImportStatus::kEndsInsideTuple;
        result.records = k - 1;
        return result;
      }
      if (outcome == ReadOutcome::kNumberTooLarge) {
        result.status = ImportStatus::kNumberTooLarge;
        result.records = k - 1;
        result.overflow = reader.overflow();
        return result;
      }
      if (k > kMaxRecords) {
        result.status = ImportStatus::kTooManyRecords;
        result.records = k - 1;
        return result;
      }
      WriteIndexEntry(layout, record.data(), k, entry.data());
      Scramble(record, static_cast<uint16_t>(k), key);
      Scramble(entry, static_cast<uint16_t>(k), key);
      data_pending += record;
      index_pending += entry;
      if (data_pending.size() >= kPieceBytes) WritePiece(data, data_pending);
      if (index_pending.size() >= kPieceBytes) WritePiece(index, index_pending);
      ++k;
    }
    std::string data_end = DataEndMarker(layout);
    std::string index_end = "\\" + std::string(static_cast<size_t>(layout.entry_size - 1), ' ');
    Scramble(data_end, static_cast<uint16_t>(k), key);
    Scramble(index_end, static_cast<uint16_t>(k), key);
    data_pending += data_end;
    index_pending += index_end;
    WritePiece(data, data_pending);
    WritePiece(index, index_pending);

    // The old data stays readable through this handle after the new file
    // has taken its name.
    RandomFile old_data;
    if (drives.Exists(data_name)) old_data.OpenReadOnly(drives.Resolve(data_name), kPieceBytes);

    data.Commit();
    try {
      index.Commit();
    } catch (const FileError& e) {
      result.error_number = e.number();
      try {
        PutBackOldData(drives, data_name, old_data);
        result.status = ImportStatus::kFailed;
      } catch (const FileError&) {
        result.status = ImportStatus::kIndexNotReplaced;
      }
      return result;
    }
    result.status = ImportStatus::kImported;
    result.records = k - 1;
  } catch (const FileError& e) {
    result.status = ImportStatus::kFailed;
    result.error_number = e.number();
  }
  return result;
}

}  // namespace kx
