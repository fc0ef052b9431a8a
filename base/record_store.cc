#include "base/record_store.h"

#include <algorithm>
#include <optional>

#include "common/field_layout.h"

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

void StoreRecord(BaseSession& s, int r, int p) {
  s.WriteRecord(r, JoinRecord(s.layout, s.record_buffer));
  // The count follows the index: only a record stored past the last entry
  // lengthens it (a damaged entry naming a far data record must not).
  if (s.record_count < p) s.record_count = p;
  s.ctx.record_count = static_cast<int16_t>(s.record_count);
  s.WriteEntry(p, BuildIndexEntry(s.layout, s.record_buffer, r));
  if (r == s.record_count) {
    s.WriteEntry(s.record_count + 1, IndexEndMarker(s.layout));
    s.WriteRecord(s.record_count + 1, DataEndMarker(s.layout));
  }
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
