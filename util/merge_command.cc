// Merging a second database into a first one.
#include "common/database/database_name.h"
#include "platform/files/database_lock.h"
#include "util/commands.h"
#include "util/database_files.h"
#include "util/utility_runs.h"

namespace kx {

void MergeCommand(UtilSession& s) {
  s.Title("DATABASE MERGE");
  const std::optional<char> drive = s.AskDriveWithListing("What drive has database to merge into:");
  if (!drive) return;
  const std::string name = s.AskName("What is the database name:");
  if (name.empty()) return;
  MergeRequest request;
  request.first = std::string(1, *drive) + ":" + name;
  if (!DatabaseExists(s.drives, request.first)) {
    s.Fail(std::string("Database not on drive ") + *drive);
    return;
  }
  // The first database is opened as a writer at once, with the code typed
  // now, and a wrong code told at once. One another program is using is
  // told only after the second database is named and the refusals by name
  // are past, and is tried again then.
  LockScope locks(s.platform.locks, s.drives);
  s.AskAccessCode(request.first);
  OpenedDatabase first = s.Open(locks, request.first, LockMode::kExclusive, /*ask_code=*/false);
  if (first.refusal != OpenRefusal::kInUse && s.Refused(first)) return;
  if (first.read_only) {
    s.Fail(ReadOnlyMessage(request.first));
    return;
  }

  const std::optional<char> second_drive = s.AskDriveWithListing("Which drive has second database:");
  if (!second_drive) return;
  request.second = std::string(1, *second_drive) + ":" + s.AskName("What is name of second database:");
  if (!DatabaseExists(s.drives, request.second)) {
    s.Fail(std::string("Database not on drive ") + *second_drive);
    return;
  }
  switch (CompareNames(request.first, request.second)) {
    // Appending would read the records it is writing.
    case NamePair::kSame: s.Fail("CAN'T MERGE INTO ITSELF"); return;
    // Told by the names before the second header is read: read with the
    // other kind of key it would only look like a wrong access code.
    case NamePair::kMixedProtection: s.Fail("Dababases are incompatible."); return;
    case NamePair::kFine: break;
  }
  if (first.refusal == OpenRefusal::kInUse) {
    first = s.Open(locks, request.first, LockMode::kExclusive, /*ask_code=*/false);
    if (s.Refused(first)) return;
  }
  // The merge writes the first database anew: one that can only be read is
  // left as it is (told at once, or once it is no longer in use).
  if (first.read_only) {
    s.Fail(ReadOnlyMessage(request.first));
    return;
  }
  // The second as a reader, with the first one's code.
  const OpenedDatabase second = s.Open(locks, request.second, LockMode::kShared, /*ask_code=*/false);
  if (s.Refused(second)) return;

  const UtilityOutcome outcome = RunMerge(s, request, first, second);
  switch (outcome.end) {
    case UtilityEnd::kIncompatible: s.Fail("Dababases are incompatible."); return;
    case UtilityEnd::kSame: s.Fail("CAN'T MERGE INTO ITSELF"); return;
    case UtilityEnd::kTooManyRecords: s.Fail("Too many records: the merge would pass 9999."); return;
    case UtilityEnd::kDone:
    case UtilityEnd::kFailed:
    case UtilityEnd::kMissing:
    case UtilityEnd::kTargetExists: break;
  }
  s.Message("");
}

}  // namespace kx
