#include "base/record_store.h"

#include <algorithm>
#include <optional>

#include "common/field_layout.h"
#include "platform/file_error.h"

namespace kx {

std::optional<RecordSlot> ChooseSlot(BaseSession& s) {
  const int n = s.record_count;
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

// Writes `entry` back at index position p after a change that failed part
// way; the failure that stopped the change is the one the user hears of.
void PutBackEntry(BaseSession& s, int p, const std::string& entry) {
  try {
    s.WriteEntry(p, entry);
  } catch (const FileError&) {
  }
}

}  // namespace

void StoreRecord(BaseSession& s, int r, int p) {
  // The index entry makes the change: until it is written the index shows
  // the database as it was. A record whose entry cannot be written is put
  // back as it stood, so that no record is left that the index does not
  // describe (a later sort or repair would bring it back).
  const uint64_t record_size = s.data_file.record_size();
  const bool existed = static_cast<uint64_t>(r) * record_size <= s.data_file.SizeBytes();
  const std::string old_record = existed ? s.data_file.Read(r) : std::string();
  s.WriteRecord(r, JoinRecord(s.layout, s.record_buffer));
  // The count follows the index: only a record stored past the last entry
  // lengthens it (a damaged entry naming a far data record must not).
  const int count = std::max(s.record_count, p);
  try {
    // Past the end marker in use, a new one changes nothing until the
    // entry before it is written.
    if (r == count) s.WriteEntry(count + 1, IndexEndMarker(s.layout));
    s.WriteEntry(p, BuildIndexEntry(s.layout, s.record_buffer, r));
  } catch (const FileError&) {
    if (existed) {
      try {
        s.WriteRecord(r, old_record);
      } catch (const FileError&) {
      }
    }
    throw;
  }
  s.record_count = count;
  s.ctx.record_count = static_cast<int16_t>(s.record_count);
  if (r == s.record_count) s.WriteRecord(s.record_count + 1, DataEndMarker(s.layout));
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
    PutBackEntry(s, p, entry);
    throw;
  }
  s.ReopenFiles();
}

}  // namespace kx
