#include "fix/database_repair.h"

#include <algorithm>
#include <climits>
#include <map>

#include "common/database/database_commit.h"
#include "common/database/database_name.h"
#include "common/database/end_markers.h"
#include "common/shell/job.h"
#include "common/database/numeric_value.h"
#include "common/database/record_file.h"
#include "common/database/scrambler.h"
#include "fix/repair_scan.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/files/new_file.h"
#include "platform/files/random_file.h"

namespace kx {

namespace {

// The old data file is copied into the new one in pieces of this size.
constexpr size_t kCopyPiece = 1 << 16;

}  // namespace

RepairOutcome RepairDatabase(LinePlatform& platform, const OpenedDatabase& database) {
  LineConsole& console = platform.console;
  const Drives& drives = platform.drives;
  const std::string& db = database.db;
  const Layout& layout = database.layout;
  const ScrambleKey& key = database.key;
  const size_t record_size = static_cast<size_t>(layout.record_size());
  RepairOutcome outcome;

  console.WriteLine("");
  console.WriteLine("Scanning " + db + ".DTA...");
  // The old data file is only read: the repair writes a new one.
  RecordFile data;
  try {
    data.OpenReadOnly(drives, db, kDataExt, record_size, key);
  } catch (const FileError& e) {
    if (e.number() != err::kFileNotFound) throw;
    data.Open(drives, db, kDataExt, record_size, key);  // never opened yet: empty
  }
  const RepairPlan plan = PlanRepair(data, key);
  if (plan.records > kMaxRecords || plan.physical_records >= INT_MAX) {
    console.WriteLine("The data holds more than" + NumberText(kMaxRecords) +
                      " records, more than an index can number. Nothing was changed.");
    outcome.too_many_records = true;
    return outcome;
  }

  // The records the repair changes, by number, as they will read.
  std::map<int, std::string> mended;
  for (int r : plan.repairs) {
    std::string record = data.Read(r);
    record[0] = kRepairMark;
    mended[r] = std::move(record);
    console.WriteLine("   Fixed a record at #" + NumberText(r));
    outcome.fixed.push_back(r);
  }
  if (!plan.proper_end) {
    if (plan.repairs.empty()) console.WriteLine("No fixes were necessary");
    const int end = static_cast<int>(plan.end_record != 0 ? plan.end_record : plan.physical_records + 1);
    mended[end] = RepairEndMarker(record_size);
    console.WriteLine("Endfile written at #" + NumberText(end));
    outcome.end_marker_at = end;
  }
  if (!plan.repairs.empty()) {
    console.WriteLine("");
    console.WriteLine("The repaired records now have an '@' as");
    console.WriteLine("    their first character.");
  }

  // The new data file and the new index are put in place together (see
  // database_commit.h): a stop leaves the database as before or as after.
  DatabaseCommit commit(drives, db);
  if (!mended.empty()) {
    NewFile& new_data = commit.Replace(FileSpec(db, kDataExt));
    // Byte for byte the old file, whatever lies past its end marker, with
    // the mended records written over it.
    const uint64_t size = data.SizeBytes();
    RandomFile old_bytes;
    if (size > 0) old_bytes.OpenReadOnly(drives.Resolve(FileSpec(db, kDataExt)), kCopyPiece);
    std::string piece(kCopyPiece, '\0');
    for (uint64_t offset = 0; offset < size; offset += kCopyPiece) {
      old_bytes.Read(static_cast<int64_t>(offset / kCopyPiece) + 1, piece.data());
      new_data.Append(std::string_view(piece).substr(0, static_cast<size_t>(std::min<uint64_t>(kCopyPiece, size - offset))));
    }
    for (const auto& [r, plain] : mended) {
      std::string stored = plain;
      Scramble(stored, static_cast<uint16_t>(r), key);
      new_data.WriteAt(static_cast<uint64_t>(r - 1) * record_size, stored);
    }
  }

  console.WriteLine("");
  console.WriteLine("Building new index...");
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  std::string index;
  std::string entry(entry_size, ' ');
  int p = 1;
  for (; p <= kMaxRecords + 1; ++p) {
    const auto it = mended.find(p);
    const std::string record = it != mended.end() ? it->second : data.Read(p);
    WriteIndexEntry(layout, record.data(), p, entry.data());
    std::string stored = entry;
    Scramble(stored, static_cast<uint16_t>(p), key);
    index += stored;
    // That entry begins with "\" too: it ends the index.
    if (BeginsEndMarker(record)) break;
  }
  data.Close();
  commit.Replace(FileSpec(db, kIndexExt)).Append(index);
  commit.Commit();
  outcome.index_entries = p - 1;

  console.WriteLine(NumberText(p - 1) + " index records created.");
  console.WriteLine("");
  console.WriteLine("Index created successfully.");
  console.WriteLine("It is in 'physical' sequence,");
  console.WriteLine("not in any 'logical' sequence.");
  console.WriteLine("");
  return outcome;
}

std::string RepairSummary(const std::string& db, const RepairOutcome& outcome) {
  const size_t fixed = outcome.fixed.size();
  std::string line = db + ": " + GroupedCount(static_cast<long>(fixed)) + (fixed == 1 ? " record" : " records") +
                     " fixed";
  if (outcome.end_marker_at != 0) line += ", end marker written";
  return line + ", " + GroupedCount(outcome.index_entries) + " index entries";
}

}  // namespace kx
