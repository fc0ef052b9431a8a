#include "base/record_store.h"

#include <algorithm>
#include <optional>

#include "common/field_layout.h"

namespace kx {

namespace {

// A record that ends the data for a reader: an end marker, or one past the
// end of the file (all NUL).
bool EndsData(const std::string& record) {
  return record.empty() || record[0] == '\\' || record.find_first_not_of('\0') == std::string::npos;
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

void StoreRecord(BaseSession& s, int r, int p) {
  s.WriteRecord(r, JoinRecord(s.layout, s.record_buffer));
  // The count follows the index: only a record stored past the last entry
  // lengthens it (a damaged entry naming a far data record must not).
  if (s.record_count < p) s.record_count = p;
  s.ctx.record_count = static_cast<int16_t>(s.record_count);
  s.WriteEntry(p, BuildIndexEntry(s.layout, s.record_buffer, r));
  if (r == s.record_count) {
    s.WriteEntry(s.record_count + 1, IndexEndMarker(s.layout));
    // Only where the data ends already: a record the index does not reach
    // (a clone's, or one whose entry was lost) is kept.
    if (EndsData(s.data_file.Read(s.record_count + 1))) s.WriteRecord(s.record_count + 1, DataEndMarker(s.layout));
  }
  s.ReopenFiles();
}

void StoreNewRecord(BaseSession& s, const RecordSlot& slot) {
  if (!slot.after_unindexed) return StoreRecord(s, slot.data_record, slot.position);
  const int r = slot.data_record, p = slot.position;
  s.WriteRecord(r, JoinRecord(s.layout, s.record_buffer));
  s.record_count = p;
  s.ctx.record_count = static_cast<int16_t>(s.record_count);
  s.WriteEntry(p, BuildIndexEntry(s.layout, s.record_buffer, r));
  s.WriteEntry(p + 1, IndexEndMarker(s.layout));
  s.WriteRecord(r + 1, DataEndMarker(s.layout));
  s.ReopenFiles();
}

void DeleteRecord(BaseSession& s, int p) {
  std::string entry = s.ReadEntry(p);
  entry[0] = '/';
  if (s.first_free_hint > p) s.first_free_hint = p;
  s.WriteRecord(EntryRecordNumber(entry), DeletedRecord(s.layout));
  s.WriteEntry(p, entry);
  s.ReopenFiles();
}

}  // namespace kx
