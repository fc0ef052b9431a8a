#include "fix/database_repair.h"

#include <climits>

#include "common/database_name.h"
#include "common/job.h"
#include "common/numeric_value.h"
#include "common/record_file.h"
#include "common/scrambler.h"
#include "fix/repair_scan.h"
#include "platform/new_file.h"

namespace kx {

RepairOutcome RepairDatabase(LinePlatform& platform, const OpenedDatabase& database) {
  LineConsole& console = platform.console;
  const std::string& db = database.db;
  const Layout& layout = database.layout;
  const ScrambleKey& key = database.key;
  RepairOutcome outcome;

  console.WriteLine("");
  console.WriteLine("Scanning " + db + ".DTA...");
  RecordFile data;
  data.Open(platform.drives, db, ".DTA", static_cast<size_t>(layout.record_size()), key);
  const RepairPlan plan = PlanRepair(data, key);
  if (plan.records > kMaxRecords || plan.physical_records >= INT_MAX) {
    console.WriteLine("The data holds more than" + NumberText(kMaxRecords) +
                      " records, more than an index can number. Nothing was changed.");
    outcome.too_many_records = true;
    return outcome;
  }

  for (int r : plan.repairs) {
    std::string record = data.Read(r);
    record[0] = kRepairMark;
    data.Write(r, record);
    console.WriteLine("   Fixed a record at #" + NumberText(r));
    outcome.fixed.push_back(r);
  }
  if (!plan.proper_end) {
    if (plan.repairs.empty()) console.WriteLine("No fixes were necessary");
    const int end = static_cast<int>(plan.end_record != 0 ? plan.end_record : plan.physical_records + 1);
    data.Write(end, ProperEndMarker(static_cast<size_t>(layout.record_size())));
    console.WriteLine("Endfile written at #" + NumberText(end));
    outcome.end_marker_at = end;
  }
  if (!plan.repairs.empty()) {
    console.WriteLine("");
    console.WriteLine("The repaired records now have an '@' as");
    console.WriteLine("    their first character.");
  }
  // The repairs and the end marker are on the device before the index that
  // relies on them replaces the old one.
  data.Reopen();

  console.WriteLine("");
  console.WriteLine("Building new index...");
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  std::string index;
  std::string entry(entry_size, ' ');
  int p = 1;
  for (; p <= kMaxRecords + 1; ++p) {
    const std::string record = data.Read(p);
    WriteIndexEntry(layout, record.data(), p, entry.data());
    std::string stored = entry;
    Scramble(stored, static_cast<uint16_t>(p), key);
    index += stored;
    // That entry begins with "\" too: it ends the index.
    if (record[0] == '\\') break;
  }
  data.Close();
  NewFile new_index;
  new_index.Create(platform.drives.Resolve(FileSpec(db, ".INX")));
  new_index.Append(index);
  new_index.Commit();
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
