// Copy, rename and delete.
#include "common/database_name.h"
#include "common/numeric_value.h"
#include "common/screen.h"
#include "platform/database_lock.h"
#include "platform/file_error.h"
#include "util/commands.h"
#include "util/database_files.h"
#include "util/record_batch.h"

namespace kx {

namespace {

std::string DatabaseString(char drive, std::string_view name) { return std::string(1, drive) + ":" + std::string(name); }

// Removes one file of a database being deleted and reports it on its own
// line: the full name when it went, the name as typed when it was missing.
void RemoveReported(UtilSession& s, const std::string& target, const std::string& name, std::string_view ext) {
  const std::string file = FileSpec(target, ext);
  if (!FileExists(s.drives, file)) {
    s.WriteLine(name + std::string(ext) + " NOT FOUND");
    s.console.Beep();
    return;
  }
  try {
    s.drives.Remove(file);
    s.WriteLine(file + " Deleted");
  } catch (const FileError& e) {
    s.WriteLine(name + std::string(ext) + " NOT DELETED (" + e.what() + ")");
    s.console.Beep();
  }
}

}  // namespace

bool TakeLock(UtilSession& s, LockScope& locks, const std::string& db, LockMode mode) {
  if (locks.Take(db, mode)) return true;
  s.Fail(InUseMessage(db));
  return false;
}

void CopyCommand(UtilSession& s) {
  s.Title("DATABASE COPY");
  const std::optional<char> drive = s.AskDriveWithListing("Which drive has Database to be copied:");
  if (!drive) return;
  const std::string name = s.AskName("Which Database to copy:");
  if (name.empty()) return;
  const std::string source = DatabaseString(*drive, name);
  if (!DatabaseExists(s.drives, source)) {
    s.Fail(std::string("Database not on drive ") + *drive);
    return;
  }

  const char target_drive = s.input.AskDrive("Copy to which drive:");
  const std::string target_name = s.AskName("Name for output database:");
  if (target_name.empty()) {
    s.Message("No name given: nothing was copied.");
    return;
  }
  const std::string target = DatabaseString(target_drive, target_name);
  if (DatabaseExists(s.drives, target)) {
    WriteAt(s.console, 24, 1, target + " ALREADY EXISTS.");
    if (s.input.AskYesNo("Do you want to erase the old copy?") == 'N') return;
  }
  if (target == source) {
    s.Fail("CAN'T COPY TO ITSELF");
    return;
  }
  if (IsProtectedName(source) != IsProtectedName(target)) {
    s.Fail("Dababases are incompatible.");
    return;
  }
  LockScope locks(s.platform.locks, s.drives);
  if (!TakeLock(s, locks, source, LockMode::kShared) || !TakeLock(s, locks, target, LockMode::kExclusive)) return;
  s.TakeAccessCode(source);
  const std::optional<Layout> layout = s.ReadDatabaseHeader(source);
  if (!layout) return;

  // From the first byte written to the last, a failure removes the target's
  // files: a half-made copy must never pass for a backup.
  s.console.Locate(20, 1);
  CopyPosition at;
  try {
    s.WriteLine("Copying " + source + ".HDR...");
    CopyHeaderFile(s.drives, source, target, at);
    const size_t entry_size = static_cast<size_t>(layout->entry_size);
    const size_t record_size = static_cast<size_t>(layout->record_size());
    s.SetBatchSize(entry_size);
    s.WriteLine("Copying " + FileSpec(source, kIndexExt) + "...");
    CopyRecordFile(s.drives, source, target, kIndexExt, entry_size, s.key, RecordsPerBatch(s.batch_size), at);
    s.SetBatchSize(record_size);
    s.WriteLine("Copying " + FileSpec(source, kDataExt) + "...");
    CopyRecordFile(s.drives, source, target, kDataExt, record_size, s.key, RecordsPerBatch(s.batch_size), at);
    CopyKeyFile(s.drives, source, target);
  } catch (const FileError& e) {
    s.WriteLine("Line" + InlineNumber(at.line) + "Error" + InlineNumber(e.number()));
    if (!e.file().empty()) s.WriteLine(e.what());
    s.WriteLine("ERROR DURING COPY");
    s.WriteLine("DELETING ALL OUTPUT FILES");
    s.console.Beep();
    RemoveDatabaseFiles(s.drives, target);
    s.Message(target + " NOT CREATED");
    return;
  }
  s.Message("Copy completed.");
}

void RenameCommand(UtilSession& s) {
  s.Title("DATABASE RENAME");
  const std::optional<char> drive = s.AskDriveWithListing("Which drive has file to be renamed:");
  if (!drive) return;
  const std::string name = s.AskName("Which Database to rename:");
  if (name.empty()) return;
  const std::string old_db = DatabaseString(*drive, name);
  if (!DatabaseExists(s.drives, old_db)) {
    s.Fail("DATABASE " + old_db + " NOT FOUND");
    return;
  }
  const std::string new_name = s.AskName("Enter the New Name:");
  if (new_name.empty()) {
    s.Message("No name given: nothing was renamed.");
    return;
  }
  const std::string new_db = DatabaseString(*drive, new_name);
  if (DatabaseExists(s.drives, new_db)) {
    s.Fail(new_db + " ALREADY EXISTS");
    return;
  }
  if (IsProtectedName(old_db) != IsProtectedName(new_db)) {
    s.Fail("Dababases are incompatible.");
    return;
  }
  // Both names: nobody may have the database open, nor make one of the new
  // name meanwhile. The lock files stay where they are.
  LockScope locks(s.platform.locks, s.drives);
  if (!TakeLock(s, locks, old_db, LockMode::kExclusive) || !TakeLock(s, locks, new_db, LockMode::kExclusive)) return;
  try {
    RenameDatabase(s.drives, old_db, new_db);
  } catch (const FileError& e) {
    s.Fail(old_db + " NOT RENAMED (" + e.what() + ")");
    return;
  }
  if (s.ctx.database == old_db) {
    // The database handed over goes back under its new name, with the lock
    // of that name.
    s.ctx.database = new_db;
    locks.Keep(new_db);
    s.platform.locks.Unlock(s.drives, old_db);
  }
  s.Message("Renamed to " + new_db);
}

void DeleteCommand(UtilSession& s) {
  s.Title("DATABASE DELETION");
  const std::optional<char> drive = s.AskDriveWithListing("Which drive has file for deletion:");
  if (!drive) return;
  std::string name;
  std::string target;
  LockScope locks(s.platform.locks, s.drives);
  for (;;) {
    name = s.AskName("Which Database to delete:");
    if (name.empty()) return;
    target = DatabaseString(*drive, name);
    if (!DatabaseExists(s.drives, target)) {
      s.Fail("DATABASE " + target + " NOT FOUND");
      continue;
    }
    if (!TakeLock(s, locks, target, LockMode::kExclusive)) continue;
    try {
      s.drives.Remove(FileSpec(target, kHeaderExt));
      break;
    } catch (const FileError& e) {
      s.Fail(target + " NOT DELETED (" + e.what() + ")");
    }
  }
  // Only now is the database gone; the main program must not look for it.
  if (s.ctx.database == target) s.ctx.database.clear();
  s.console.Locate(18, 1);
  s.WriteLine(FileSpec(target, kHeaderExt) + " Deleted");
  RemoveReported(s, target, name, kIndexExt);
  RemoveReported(s, target, name, kDataExt);
  try {
    s.drives.Remove(FileSpec(target, kKeyExt));
  } catch (const FileError& e) {
    s.WriteLine(name + std::string(kKeyExt) + " NOT DELETED (" + e.what() + ")");
    s.console.Beep();
  }
  s.Message(target + " is DELETED");
}

}  // namespace kx
