// Copy, rename and delete.
#include "common/database/database_name.h"
#include "common/shell/screen.h"
#include "platform/files/database_lock.h"
#include "util/commands.h"
#include "util/database_files.h"
#include "util/utility_runs.h"

namespace kx {

namespace {

// Drive A and the name CLIENTS give A:CLIENTS, the form compared with ctx.database and used in the
// requests.
std::string DatabaseString(char drive, std::string_view name) { return std::string(1, drive) + ":" + std::string(name); }

}  // namespace

// Both names are settled before a lock is taken, so no database is held while the user is still
// choosing. Each refusal up to RunCopy returns with the target's files untouched.
void CopyCommand(UtilSession& s) {
  s.Title("DATABASE COPY");
  const std::optional<char> drive = s.AskDriveWithListing("Which drive has Database to be copied:");
  if (!drive) return;
  const std::string name = s.AskName("Which Database to copy:");
  if (name.empty()) return;
  CopyRequest request;
  request.source = DatabaseString(*drive, name);
  if (!DatabaseExists(s.drives, request.source)) {
    s.Fail(std::string("Database not on drive ") + *drive);
    return;
  }

  const char target_drive = s.input.AskDrive("Copy to which drive:");
  const std::string target_name = s.AskName("Name for output database:");
  if (target_name.empty()) {
    s.Message("No name given: nothing was copied.");
    return;
  }
  request.target = DatabaseString(target_drive, target_name);
  if (DatabaseExists(s.drives, request.target)) {
    WriteAt(s.console, 24, 1, request.target + " ALREADY EXISTS.");
    // Only N turns back. This path alone sets replace, so a target that turns up after the check
    // comes back as kTargetExists.
    if (s.input.AskYesNo("Do you want to erase the old copy?") == 'N') return;
    request.replace = true;
  }
  // This follows the question, so copying A:CLIENTS onto itself is refused only after the user has
  // agreed to erase it. PAY! and PAY are a mixed pair in either direction.
  switch (CompareNames(request.source, request.target)) {
    case NamePair::kSame: s.Fail("CAN'T COPY TO ITSELF"); return;
    case NamePair::kMixedProtection: s.Fail("Dababases are incompatible."); return;
    case NamePair::kFine: break;
  }
  LockScope locks(s.platform.locks, s.drives);
  if (!s.Claim(locks, request.target)) return;
  // A shared lock is enough for the source, which is only read. Open asks for the access code
  // here, and a wrong one ends the command before anything is written.
  const OpenedDatabase source = s.Open(locks, request.source, LockMode::kShared, /*ask_code=*/true);
  if (s.Refused(source)) return;

  const UtilityOutcome outcome = RunCopy(s, request, source);
  switch (outcome.end) {
    case UtilityEnd::kDone: s.Message("Copy completed."); break;
    case UtilityEnd::kFailed: s.Message(request.target + " NOT CREATED"); break;
    // Another program made the target meanwhile.
    case UtilityEnd::kTargetExists: s.Fail(request.target + " ALREADY EXISTS."); break;
    case UtilityEnd::kSame: s.Fail("CAN'T COPY TO ITSELF"); break;
    case UtilityEnd::kMissing:
    case UtilityEnd::kIncompatible:
    case UtilityEnd::kTooManyRecords: s.Fail("Dababases are incompatible."); break;
  }
}

// One drive serves both names, so a rename never crosses drives. Unlike in a copy, an existing
// target is refused with no offer to replace it.
void RenameCommand(UtilSession& s) {
  s.Title("DATABASE RENAME");
  const std::optional<char> drive = s.AskDriveWithListing("Which drive has file to be renamed:");
  if (!drive) return;
  const std::string name = s.AskName("Which Database to rename:");
  if (name.empty()) return;
  RenameRequest request;
  request.from = DatabaseString(*drive, name);
  if (!DatabaseExists(s.drives, request.from)) {
    s.Fail("DATABASE " + request.from + " NOT FOUND");
    return;
  }
  const std::string new_name = s.AskName("Enter the New Name:");
  if (new_name.empty()) {
    s.Message("No name given: nothing was renamed.");
    return;
  }
  request.to = DatabaseString(*drive, new_name);
  if (DatabaseExists(s.drives, request.to)) {
    s.Fail(request.to + " ALREADY EXISTS");
    return;
  }
  // kSame needs no test here: the old name exists, so typing it again has already ended at ALREADY
  // EXISTS.
  if (CompareNames(request.from, request.to) == NamePair::kMixedProtection) {
    s.Fail("Dababases are incompatible.");
    return;
  }
  // Both names: nobody may have the database open, nor make one of the new
  // name meanwhile. The lock files stay where they are.
  LockScope locks(s.platform.locks, s.drives);
  if (!s.Claim(locks, request.from) || !s.Claim(locks, request.to)) return;
  const UtilityOutcome outcome = RunRename(s, request);
  // Every outcome but kDone returns from the switch, so the context below changes only after a
  // rename that succeeded.
  switch (outcome.end) {
    case UtilityEnd::kDone: break;
    case UtilityEnd::kMissing: s.Fail("DATABASE " + request.from + " NOT FOUND"); return;
    case UtilityEnd::kTargetExists:
    case UtilityEnd::kSame: s.Fail(request.to + " ALREADY EXISTS"); return;
    case UtilityEnd::kFailed: s.Fail(request.from + " NOT RENAMED (" + outcome.error + ")"); return;
    case UtilityEnd::kIncompatible:
    case UtilityEnd::kTooManyRecords: s.Fail("Dababases are incompatible."); return;
  }
  if (s.ctx.database == request.from) {
    // The database handed over goes back under its new name, with the lock
    // of that name.
    s.ctx.database = request.to;
    // Keep lets the new name's lock outlast this command's LockScope. The old name's lock is given
    // up, as no database is left under it.
    locks.Keep(request.to);
    s.platform.locks.Unlock(s.drives, request.from);
  }
  s.Message("Renamed to " + request.to);
}

// The drive is asked for once, the name repeatedly: a database not found, not claimed or not
// deleted leads back to the question, and an empty name is the way out.
void DeleteCommand(UtilSession& s) {
  s.Title("DATABASE DELETION");
  const std::optional<char> drive = s.AskDriveWithListing("Which drive has file for deletion:");
  if (!drive) return;
  // This is declared outside the loop because the deleted database's name is needed after it, for
  // the context and the message.
  DeleteRequest request;
  LockScope locks(s.platform.locks, s.drives);
  for (;;) {
    const std::string name = s.AskName("Which Database to delete:");
    if (name.empty()) return;
    request.db = DatabaseString(*drive, name);
    if (!DatabaseExists(s.drives, request.db)) {
      s.Fail("DATABASE " + request.db + " NOT FOUND");
      continue;
    }
    if (!s.Claim(locks, request.db)) continue;
    const UtilityOutcome outcome = RunDelete(s, request);
    if (outcome.end == UtilityEnd::kDone) break;
    if (outcome.end == UtilityEnd::kMissing) {
      s.Fail("DATABASE " + request.db + " NOT FOUND");
    } else {
      s.Fail(request.db + " NOT DELETED (" + outcome.error + ")");
    }
  }
  // Only now is the database gone; the main program must not look for it.
  if (s.ctx.database == request.db) s.ctx.database.clear();
  s.Message(request.db + " is DELETED");
}

}  // namespace kx
