// Deciding what a repair does to a data file, before anything is written.
//
// Every reader takes a data record that begins with "\" for the end of the
// data, so a stray "\" hides everything behind it. The scan reads the records
// of the file in order and stops at the first of:
//   - a record beginning with "\\^": the proper end marker this program and
//     the copy utility write; the data ends there and nothing is written;
//   - a record beginning with "\" that, like everything after it to the end
//     of the file, holds only end-of-data bytes ("\", "^", blanks, CR, LF,
//     NUL): the end marker of the main program or the import, or the line of
//     backslashes that ends a clone. The data ends there, and that record
//     becomes the proper end marker.
// Every other record beginning with "\" is damaged wherever it lies (a stale
// end marker between live records too) and is repaired by "@". When the
// scan meets no end, a proper end marker goes just past the last physical
// record. So a second run finds its own end marker and changes nothing.
//
// In a protected database the tail is judged on the unscrambled bytes; a
// clone's end line is unscrambled as the one text it was scrambled as, with
// the number of the record it starts at.
//
// Record numbers of the data file count from 1; the physical record count P
// is the file size over the record size, rounded to the nearest whole number.
#ifndef KX_FIX_REPAIR_SCAN_H_
#define KX_FIX_REPAIR_SCAN_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/database/record_file.h"
#include "common/database/scrambler.h"

namespace kx {

inline constexpr char kRepairMark = '@';

struct RepairPlan {
  int64_t physical_records = 0;  // P
  std::vector<int> repairs;      // records whose leading "\" becomes the repair mark, in order
  // The record the scan stopped at (0: none; the end marker goes to P + 1).
  // Unless it is a proper end marker already, it becomes one.
  int64_t end_record = 0;
  bool proper_end = false;       // the scan stopped at a "\\^" record
  // Records before the end of the data: what the new index will list.
  int64_t records = 0;
};

// True for the proper end marker, the repair's own form (RepairEndMarker,
// common/database/end_markers.h): a record beginning with "\\^", and the marker cut
// to the record size where records are shorter than that.
bool IsProperEndMarker(std::string_view record);

// Reads the data file (opened with `key`) and plans its repair. Stops reading once
// the data is known to hold more than 9,999 records; `records` then exceeds
// the limit.
RepairPlan PlanRepair(const RecordFile& data, const ScrambleKey& key);

}  // namespace kx

#endif  // KX_FIX_REPAIR_SCAN_H_
