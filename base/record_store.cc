#include "base/record_store.h"

#include <algorithm>
#include <optional>

#include "common/database/end_markers.h"
#include "common/database/field_layout.h"
#include "platform/files/file_error.h"

namespace kx {

namespace {

// A record that ends the data for a reader: an end marker, or one past the
// end of the file (all NUL).
bool EndsData(const std::string& record) {
  return record.empty() || BeginsEndMarker(record) || record.find_first_not_of('\0') == std::string::npos;
}

// D, the number of data records before the first that ends the data, when
// it is more than n; otherwise n. Data record n + 1 tells at once whether
// D > n, so an ordinary database costs one read.
int DataRecordsBeyondIndex(BaseSession& s, int n) {
  if (n >= kMaxRecords || EndsData(s.data_file.Read(n + 1))) return n;
  int d = 0;
  while (d < kMaxRecords && !EndsData(s.data_file.Read(d + 1))) ++d;
  return std::max(d, n);
}

}  // namespace

std::optional<RecordSlot> ChooseSlot(BaseSession& s) {
  const int n = s.record_count;
  if (const int d = DataRecordsBeyondIndex(s, n); d > n) {
    if (d >= kMaxRecords) return std::nullopt;
    return RecordSlot{d + 1, n + 1, false, true};
  }
  std::optional<RecordSlot> slot;
  for (int p = std::max(s.first_free_hint, 1); n > 0 && p <= n; ++p) {
    std::string entry = s.ReadEntry(p);
    if (!IsDeletedEntry(entry)) continue;
    // A damaged entry without a usable record number is no place to write.
    int r = EntryRecordNumber(entry);
    if (r < 1 || r > kMaxRecords) continue;
    slot = RecordSlot{r, p, true};
    break;
  }
  if (!slot) {
    if (n >= kMaxRecords) return std::nullopt;
    slot = RecordSlot{n + 1, n + 1, false};
    s.WriteRecord(n + 2, DataEndMarker(s.layout));
  }
  s.first_free_hint = slot->position;
  return slot;
}

namespace {

// Writes the record buffer as data record r, then runs `write_index`, the
// writes that make the change. The index entry makes it: until it is
// written the index shows the database as it was. When the index cannot be
// written the record is put back as it stood, so that no record is left
// that the index does not describe and a later sort or repair would bring
// back; the failure that stopped the change is the one the user hears of.
template <typename WriteIndex>
void WriteRecordForIndex(BaseSession& s, int r, WriteIndex write_index) {
  const uint64_t record_size = s.data_file.record_size();
  const bool existed = static_cast<uint64_t>(r) * record_size <= s.data_file.SizeBytes();
  const std::string old_record = existed ? s.data_file.Read(r) : DataEndMarker(s.layout);
  s.WriteRecord(r, JoinRecord(s.layout, s.record_buffer));
  try {
    write_index();
  } catch (const FileError&) {
    try {
      s.WriteRecord(r, old_record);
    } catch (const FileError&) {
    }
    throw;
  }
}

}  // namespace

void StoreRecord(BaseSession& s, int r, int p) {
  // The count follows the index: only a record stored past the last entry
  // lengthens it (a damaged entry naming a far data record must not).
  const int count = std::max(s.record_count, p);
  WriteRecordForIndex(s, r, [&] {
    // Past the end marker in use, a new one changes nothing until the
    // entry before it is written.
    if (r == count) s.WriteEntry(count + 1, IndexEndMarker(s.layout));
    s.WriteEntry(p, BuildIndexEntry(s.layout, s.record_buffer, r));
  });
  s.record_count = count;
  s.ctx.record_count = static_cast<int16_t>(s.record_count);
  // Only where the data ends already: a record the index does not reach
  // (a clone's, or one whose entry was lost) is kept.
  if (r == count && EndsData(s.data_file.Read(count + 1))) s.WriteRecord(count + 1, DataEndMarker(s.layout));
  s.ReopenFiles();
}

void StoreNewRecord(BaseSession& s, const RecordSlot& slot) {
  if (!slot.after_unindexed) return StoreRecord(s, slot.data_record, slot.position);
  const int r = slot.data_record, p = slot.position;
  // Record r ends the data until the new record is written over it, so the
  // end marker behind it can go first.
  s.WriteRecord(r + 1, DataEndMarker(s.layout));
  WriteRecordForIndex(s, r, [&] {
    s.WriteEntry(p + 1, IndexEndMarker(s.layout));
    s.WriteEntry(p, BuildIndexEntry(s.layout, s.record_buffer, r));
  });
  s.record_count = p;
  s.ctx.record_count = static_cast<int16_t>(s.record_count);
  s.ReopenFiles();
}

void DeleteRecord(BaseSession& s, int p) {
  const std::string entry = s.ReadEntry(p);
  std::string deleted = entry;
  deleted[0] = '/';
  if (s.first_free_hint > p) s.first_free_hint = p;
  // The entry first: once it is marked the record is gone from the index,
  // and a record that cannot be blanked after it brings the entry back.
  s.WriteEntry(p, deleted);
  try {
    s.WriteRecord(EntryRecordNumber(entry), DeletedRecord(s.layout));
  } catch (const FileError&) {
    try {
      s.WriteEntry(p, entry);
    } catch (const FileError&) {
    }
    throw;
  }
  s.ReopenFiles();
}

}  // namespace kx
