// The repair of one database, as the dialogue and a job from the command
// line both carry it out: a "\" at the start of a record becomes "@" (it
// would end the data early), the data's end marker is made a proper one, or
// one is written after the last record, and a new index lists the records
// in their physical order. Each step is told on the console as a line (a
// job's console shows nobody anything; the job tells its own summary).
//
// Nothing is written when the data holds more records than an index can
// number. The old data file is only read: the mended data file (when a
// record or the end marker is mended) and the new index are written beside
// the old ones and put in place by one commit (common/database/database_commit.h), so
// a repair stopped at any moment, even by a kill, leaves the database as it
// was or as repaired. A data file with a second name elsewhere is read, and
// the other file is left as it was.
#ifndef KX_FIX_DATABASE_REPAIR_H_
#define KX_FIX_DATABASE_REPAIR_H_

#include <string>
#include <vector>

#include "common/shell/line_program.h"
#include "common/database/open_database.h"

namespace kx {

// The repair asked for: the database, opened as a writer.
struct RepairRequest {
  std::string db;  // "A:CLIENTS"
};

struct RepairOutcome {
  bool too_many_records = false;  // nothing was changed
  std::vector<int> fixed;         // the records whose "\" became "@"
  int end_marker_at = 0;          // where an end marker was written; 0: none was needed
  int index_entries = 0;          // entries of the new index
};

RepairOutcome RepairDatabase(LinePlatform& platform, const OpenedDatabase& database);

// A job's summary line: "A:CLIENTS: 2 records fixed, end marker written,
// 9,998 index entries".
std::string RepairSummary(const std::string& db, const RepairOutcome& outcome);

}  // namespace kx

#endif  // KX_FIX_DATABASE_REPAIR_H_
