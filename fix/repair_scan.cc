#include "fix/repair_scan.h"

#include <algorithm>

#include "common/database/end_markers.h"
#include "common/database/field_layout.h"

namespace kx {

namespace {

// The bytes that may stand after the end of the data: what the programs
// write as end markers ("\", "\\^", the line of backslashes of a new index
// or a clone), blanks, line ends, and the NULs of a file extended in blocks.
bool OnlyEndOfDataBytes(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return c == kEndMark || c == '^' || c == ' ' || c == '\r' || c == '\n' || c == '\0';
  });
}

}  // namespace

bool IsProperEndMarker(std::string_view record) {
  // In records of two bytes (one field of one character) the marker is cut
  // to "\\".
  return record.starts_with(kRepairEndPrefix) ||
         (record.size() < kRepairEndPrefix.size() && record == RepairEndMarker(record.size()));
}

RepairPlan PlanRepair(const RecordFile& data, const ScrambleKey& key) {
  RepairPlan plan;
  const uint64_t size = data.SizeBytes();
  const uint64_t r_size = data.record_size();
  const int64_t whole = static_cast<int64_t>(size / r_size);
  plan.physical_records = static_cast<int64_t>((2 * size + r_size) / (2 * r_size));
  const int64_t last_with_bytes = whole + (size % r_size != 0 ? 1 : 0);
  // Bytes of the file from the start of record r on.
  auto bytes_from = [&](int64_t r) { return size - static_cast<uint64_t>(r - 1) * r_size; };

  // tail[r - first_tail_checked]: record r and everything after it to the end
  // of the file hold only end-of-data bytes. Found from the end backwards,
  // so the work is the length of the tail.
  std::vector<bool> tail;  // from last_with_bytes down
  int64_t r = last_with_bytes;
  for (bool after_is_tail = true; r >= 1; --r) {
    std::string record = data.Read(static_cast<int>(r));
    record.resize(static_cast<size_t>(std::min<uint64_t>(r_size, bytes_from(r))));
    bool is_tail = after_is_tail && OnlyEndOfDataBytes(record);
    if (!is_tail && key.active && BeginsEndMarker(record) && bytes_from(r) <= kCloneEndLineBytes) {
      // Read the rest of the file as a clone's end line starting here.
      std::string line;
      for (int64_t q = r; q <= last_with_bytes; ++q) line += data.ReadStored(static_cast<int>(q));
      line.resize(static_cast<size_t>(bytes_from(r)));
      Unscramble(line, static_cast<uint16_t>(r), key);
      is_tail = OnlyEndOfDataBytes(line);
    }
    if (!is_tail && bytes_from(r) > kCloneEndLineBytes) break;
    tail.push_back(is_tail);
    after_is_tail = is_tail;
  }
  auto in_tail = [&](int64_t q) {
    const int64_t from_end = last_with_bytes - q;
    return from_end < static_cast<int64_t>(tail.size()) && tail[static_cast<size_t>(from_end)];
  };

  // Past record 10,000 the data cannot end within the index's numbers.
  const int64_t repair_to = std::min(plan.physical_records, whole);
  const int64_t scan_to = std::min<int64_t>(last_with_bytes, kMaxRecords + 1);
  for (int64_t q = 1; q <= scan_to; ++q) {
    const std::string record = data.Read(static_cast<int>(q));
    if (IsProperEndMarker(record)) {
      plan.end_record = q;
      plan.proper_end = true;
      break;
    }
    if (!BeginsEndMarker(record)) continue;
    if (in_tail(q)) {
      plan.end_record = q;
      break;
    }
    // A record cut short at the end of the file is no record to repair.
    if (q <= repair_to) plan.repairs.push_back(static_cast<int>(q));
  }
  if (plan.end_record != 0) {
    plan.records = plan.end_record - 1;
  } else {
    plan.records = plan.physical_records;
    // Not every record was looked at: the limit was passed on the way.
    if (last_with_bytes > kMaxRecords + 1) plan.records = std::max<int64_t>(plan.records, kMaxRecords + 1);
  }
  return plan;
}

}  // namespace kx
