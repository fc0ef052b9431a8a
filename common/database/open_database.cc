#include "common/database/open_database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/database/database_commit.h"
#include "common/database/database_name.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

namespace {

OpenedDatabase Refused(std::string_view db, OpenRefusal refusal, std::string problem = "") {
  OpenedDatabase opened;
  opened.db = std::string(db);
  opened.refusal = refusal;
  opened.problem = std::move(problem);
  return opened;
}

// Takes the lock, or says why not. Only a lock this call took is let go
// again on a later refusal.
OpenRefusal TakeLock(const Drives& drives, DatabaseLocks& locks, std::string_view db, LockMode mode,
                     bool* taken, std::string* problem) {
  *taken = !locks.Holds(drives, db, LockMode::kShared);
  try {
    // A name with no lock file behind it goes on: opening it meets the
    // same error and tells it.
    if (locks.Lock(drives, db, mode) != LockResult::kInUse) return OpenRefusal::kNone;
  } catch (const FileError& e) {
    *problem = FileErrorText(e, FileSpec(db, kLockExt));
    return OpenRefusal::kLockUnusable;
  }
  return OpenRefusal::kInUse;
}

// What a change cut short left: finished, or the refusal it gives.
OpenRefusal SettleFirst(const Drives& drives, DatabaseLocks& locks, std::string_view db, std::string* problem) {
  const SettledCommits settled = SettleLeftCommits(drives, locks, db);
  switch (settled.outcome) {
    case SettledCommits::Outcome::kNothingLeft:
    case SettledCommits::Outcome::kFinished: return OpenRefusal::kNone;
    case SettledCommits::Outcome::kInUse: return OpenRefusal::kInUse;
    case SettledCommits::Outcome::kRefused: *problem = settled.problem; return OpenRefusal::kUnfinishedChange;
  }
  return OpenRefusal::kNone;
}

bool Writable(const std::filesystem::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

}  // namespace

std::string ReadOnlyMessage(std::string_view db) { return std::string(db) + " is read-only"; }

bool DatabaseWritable(const Drives& drives, std::string_view db) {
  try {
    const std::filesystem::path header = drives.Resolve(FileSpec(db, kHeaderExt));
    if (::faccessat(AT_FDCWD, header.parent_path().c_str(), W_OK, AT_EACCESS) != 0) return false;
    for (std::string_view ext : {kHeaderExt, kDataExt, kIndexExt}) {
      if (!Writable(drives.Resolve(FileSpec(db, ext)))) return false;
    }
  } catch (const FileError&) {
    // A bad name or a drive that is not ready: the open tells that.
  }
  return true;
}

OpenedDatabase OpenDatabase(const Drives& drives, DatabaseLocks& locks, std::string_view db, LockMode mode,
                            const AccessKeyStep& access_key) {
  {
    std::string problem;
    const OpenRefusal refusal =
        IsValidDatabaseString(db) ? SettleFirst(drives, locks, db, &problem) : OpenRefusal::kNone;
    if (refusal != OpenRefusal::kNone) return Refused(db, refusal, std::move(problem));
  }
  // Anything under the header's name counts: a link or a folder there is
  // told as what it is when the header is read.
  bool exists = false;
  try {
    std::error_code error;
    exists = IsValidDatabaseString(db) &&
             std::filesystem::symlink_status(drives.Resolve(FileSpec(db, kHeaderExt)), error).type() !=
                 std::filesystem::file_type::not_found;
  } catch (const FileError&) {
    // A bad name or a drive that is not ready holds no database.
  }
  if (!exists) return Refused(db, OpenRefusal::kMissing);

  // A database that cannot be written is read, under a reader's lock.
  const bool read_only = mode == LockMode::kExclusive && !DatabaseWritable(drives, db);
  if (read_only) mode = LockMode::kShared;
  bool lock_taken = false;
  std::string problem;
  const OpenRefusal lock_refusal = TakeLock(drives, locks, db, mode, &lock_taken, &problem);
  if (lock_refusal != OpenRefusal::kNone) return Refused(db, lock_refusal, std::move(problem));
  // What a writer killed before its commit record left goes.
  if (mode == LockMode::kExclusive) RemoveLeftCommitFiles(drives, db);

  OpenedDatabase opened;
  opened.db = std::string(db);
  opened.read_only = read_only;
  if (access_key) {
    const ScrambleKey key = access_key();
    if (IsProtectedName(db)) opened.key = key;
  }
  HeaderReadResult header = ReadHeader(drives, db, opened.key);
  opened.header = header.status;
  switch (header.status) {
    case HeaderStatus::kOk:
      opened.layout = MakeLayout(std::move(header.fields));
      return opened;
    case HeaderStatus::kMissing: opened.refusal = OpenRefusal::kMissing; break;
    case HeaderStatus::kWrongCode: opened.refusal = OpenRefusal::kWrongCode; break;
    case HeaderStatus::kBadLength:
      // Under a key, lengths that do not read are what a wrong code gives.
      if (IsProtectedName(db)) {
        opened.refusal = OpenRefusal::kWrongCode;
      } else {
        opened.refusal = OpenRefusal::kDamaged;
        opened.problem = std::string(db) + ".HDR is damaged: its field lengths are not 1 to 65.";
      }
      break;
    case HeaderStatus::kNoFields:
      opened.refusal = OpenRefusal::kDamaged;
      opened.problem = std::string(db) + ".HDR is damaged: it defines no field.";
      break;
    case HeaderStatus::kTooManyFields:
      opened.refusal = OpenRefusal::kDamaged;
      opened.problem = std::string(db) + ".HDR is damaged: it defines more than 41 fields.";
      break;
    case HeaderStatus::kUnreadable:
      opened.refusal = OpenRefusal::kUnreadable;
      opened.problem = std::move(header.problem);
      break;
  }
  if (lock_taken) locks.Unlock(drives, db);
  opened.key = ScrambleKey{};
  return opened;
}

OpenedDatabase OpenHandedDatabase(const Drives& drives, DatabaseLocks& locks, const ChainContext& context,
                                  LockMode mode) {
  const std::string db = context.database;
  const int count = context.field_count;
  if (!IsValidDatabaseString(db) || count < 1 || count > kMaxFields) return Refused(db, OpenRefusal::kMissing);
  std::vector<FieldDef> fields;
  for (int i = 1; i <= count; ++i) {
    const int length = context.field_lengths[static_cast<size_t>(i)];
    if (length < 1 || length > kMaxFieldLength) return Refused(db, OpenRefusal::kMissing);
    fields.push_back(FieldDef{context.field_names[static_cast<size_t>(i)], length});
  }
  OpenedDatabase opened;
  opened.db = db;
  opened.layout = MakeLayout(std::move(fields));
  if (mode == LockMode::kExclusive && !DatabaseWritable(drives, db)) {
    opened.read_only = true;
    // The lock handed over is kept as it was; none is asked for beyond a
    // reader's.
    if (!locks.Holds(drives, db, LockMode::kExclusive)) mode = LockMode::kShared;
  }
  // Records are cut into fields by the lengths; a record length or entry
  // size that disagrees with them would read every record wrongly.
  if (std::abs(static_cast<int>(context.record_length)) != opened.layout.record_length ||
      context.entry_size != opened.layout.entry_size || context.record_count < 0 ||
      context.record_count > kMaxRecords) {
    return Refused(db, OpenRefusal::kMissing);
  }

  bool lock_taken = false;
  std::string problem;
  const OpenRefusal lock_refusal = TakeLock(drives, locks, db, mode, &lock_taken, &problem);
  if (lock_refusal != OpenRefusal::kNone) return Refused(db, lock_refusal, std::move(problem));

  if (IsProtectedName(db)) {
    opened.key = DeriveKey(context.access_code);
    // A key that does not read the header back would show every record as
    // garbage.
    if (!AccessCodeFits(drives, db, opened.key)) {
      if (lock_taken) locks.Unlock(drives, db);
      return Refused(db, OpenRefusal::kWrongCode);
    }
  }
  return opened;
}

OpenedDatabase ClaimDatabase(const Drives& drives, DatabaseLocks& locks, std::string_view db) {
  std::string problem;
  if (IsValidDatabaseString(db)) {
    const OpenRefusal refusal = SettleFirst(drives, locks, db, &problem);
    if (refusal != OpenRefusal::kNone) return Refused(db, refusal, std::move(problem));
    if (!DatabaseWritable(drives, db)) return Refused(db, OpenRefusal::kReadOnly);
  }
  bool taken = false;
  const OpenRefusal refusal = TakeLock(drives, locks, db, LockMode::kExclusive, &taken, &problem);
  if (refusal == OpenRefusal::kNone && IsValidDatabaseString(db)) RemoveLeftCommitFiles(drives, db);
  return Refused(db, refusal, std::move(problem));
}

std::string RefusalMessage(const OpenedDatabase& opened) {
  switch (opened.refusal) {
    case OpenRefusal::kNone: return "";
    case OpenRefusal::kMissing: return "There is no database " + opened.db + " (" + opened.db + ".HDR was not found).";
    case OpenRefusal::kInUse: return InUseMessage(opened.db);
    case OpenRefusal::kWrongCode: return "The access code does not open " + opened.db + ".";
    case OpenRefusal::kDamaged:
    case OpenRefusal::kUnreadable:
    case OpenRefusal::kLockUnusable:
    case OpenRefusal::kUnfinishedChange: return opened.problem;
    case OpenRefusal::kReadOnly: return ReadOnlyMessage(opened.db);
  }
  return "";
}

}  // namespace kx
