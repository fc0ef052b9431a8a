#include "fix/repair_scan.h"

#include <algorithm>

#include "common/field_layout.h"

namespace kx {

namespace {

bool OnlyBlanksOrNul(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// A record that may follow the end of the data: an end marker of either
// kind, blanks, or NUL bytes (the tail of a file extended in blocks).
bool BelongsToTail(std::string_view record) {
  if (IsProperEndMarker(record)) return OnlyBlanksOrNul(record.substr(std::min<size_t>(3, record.size())));
  if (record.starts_with("\\")) return OnlyBlanksOrNul(record.substr(1));
  return OnlyBlanksOrNul(record);
}

}  // namespace

std::string ProperEndMarker(size_t record_size) {
  std::string marker = "\\\\^";
  marker.resize(std::max<size_t>(record_size, 3), ' ');
  marker.resize(record_size);
  return marker;
}

bool IsProperEndMarker(std::string_view record) {
  // In records of two bytes (one field of one character) the marker is cut
  // to "\\".
  return record.starts_with("\\\\^") || (record.size() < 3 && record == ProperEndMarker(record.size()));
}

bool IsDataEndMarker(std::string_view record) {
  return record.starts_with("\\") &&
         std::all_of(record.begin() + 1, record.end(), [](char c) { return c == ' '; });
}

RepairPlan PlanRepair(const RecordFile& data) {
  RepairPlan plan;
  const uint64_t size = data.SizeBytes();
  const uint64_t r_size = data.record_size();
  const int64_t whole = static_cast<int64_t>(size / r_size);
  plan.physical_records = static_cast<int64_t>((2 * size + r_size) / (2 * r_size));
  const int64_t last_with_bytes = whole + (size % r_size != 0 ? 1 : 0);

  // The first record from which the rest of the file is only tail. Found
  // from the end backwards, so the work is the length of the tail.
  int64_t tail_from = last_with_bytes + 1;
  while (tail_from > 1 && BelongsToTail(data.Read(static_cast<int>(tail_from - 1)))) --tail_from;

  // Past record 10,000 the data cannot end within the index's numbers.
  const int64_t scan_to = std::min<int64_t>({plan.physical_records, whole, kMaxRecords + 1});
  for (int64_t r = 1; r <= scan_to; ++r) {
    const std::string record = data.Read(static_cast<int>(r));
    if (IsProperEndMarker(record)) {
      plan.end_record = r;
      plan.proper_end = true;
      break;
    }
    if (record[0] != '\\') continue;
    if (IsDataEndMarker(record) && r + 1 >= tail_from) {
      plan.end_record = r;
      break;
    }
    plan.repairs.push_back(static_cast<int>(r));
  }
  if (plan.end_record != 0) {
    plan.records = plan.end_record - 1;
  } else {
    plan.records = plan.physical_records;
    // Not every record was looked at: the limit was passed on the way.
    if (scan_to > kMaxRecords) plan.records = std::max<int64_t>(plan.records, kMaxRecords + 1);
  }
  return plan;
}

}  // namespace kx
