/*
 * Collects replacements, moves and removals of database files in memory and then carries them out
 * so that a run cut short can be completed by a later one. Replace, Move and Remove queue steps;
 * Commit seals the new files, turns the steps into a CommitRecord, writes that record and hands it
 * to FinishCommitRecord. SettleLeftCommits takes the same road from the other end: it reads a
 * record back through ParseCommitRecord, locks the databases it names and calls the same
 * FinishCommitRecord. That shared function must therefore bear being run again over steps already
 * done.
 */
#include "common/database/database_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "common/database/database_name.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/files/live_temp_files.h"
#include "platform/run_cleanup.h"

namespace kx {

namespace {

// The whole first line is compared with this, so "KX-COMMIT 2" is refused, not read as best it can
// be.
constexpr std::string_view kRecordTitle = "KX-COMMIT 1";
constexpr std::string_view kRecordEnd = "END";
constexpr size_t kMaxSteps = 16;
constexpr size_t kTempSuffixLength = 6;

// "CL.DTA": a database's base name and one of its files' extensions.
bool IsDatabaseFileName(std::string_view name) {
  // The split is at the first dot, so all that follows must be an extension as a whole: "CL.DTA.X"
  // gives ".DTA.X", and "../CL.KEY" has an empty base name.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot);
  return IsValidBaseName(name.substr(0, dot)) &&
         std::find(kDatabaseFileExts.begin(), kDatabaseFileExts.end(), ext) != kDatabaseFileExts.end();
}

// "CL.DTA.cmt~Ab3dE9" for the file `target`.
bool IsCommitTempName(std::string_view name, std::string_view target) {
  if (!IsTempNameOf(name, target, kCommitTempMark)) return false;
  // With only letters and digits let through, the suffix cannot hold a slash: "CL.DTA.cmt~A/3dE9"
  // ends in "A/3dE9" and is refused.
  const std::string_view suffix = name.substr(name.size() - kTempSuffixLength);
  return std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

std::string BaseOf(std::string_view file_name) { return std::string(file_name.substr(0, file_name.find('.'))); }

// lstat looks at the name itself, so a link to a regular file does not count as one.
bool IsRegularFile(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads errno, so it must come straight after the call that failed, with nothing between that
// could change it.
[[noreturn]] void ThrowErrno() { throw FileError(FileErrorFromErrno(errno)); }

// A rename over an existing file replaces it in one step, so a reader of `to` finds either the old
// file or the new one.
void RenameCounted(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (InjectFileFault(FileOp::kRename) || ::rename(from.c_str(), to.c_str()) != 0) ThrowErrno();
}

// A file that is already gone counts as removed. This lets a step be repeated, and lets "D CL.KEY"
// stand for a database that never had a .KEY file.
void RemoveCounted(const std::filesystem::path& path) {
  if (InjectFileFault(FileOp::kRemove)) ThrowErrno();
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno();
}

// AT_EACCESS asks for the effective user, the one the later renames run as; plain access() would
// ask for the real one.
bool FolderWritable(const std::filesystem::path& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

// The names of the folder's entries that may be commit records.
std::vector<std::string> RecordNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be listed gives no names, which callers see as no records left.
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (HasExtension(name, kCommitRecordExt) && ValidFileName(name)) {
      names.emplace_back(name);
    }
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes each run go through the records in the same one.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Writes the steps as given and checks nothing. A single blank parts the two names, so neither may
// contain one.
std::string FormatCommitRecord(const CommitRecord& record) {
  std::string text = std::string(kRecordTitle) + "\r\n";
  for (const CommitStep& step : record.steps) {
    switch (step.kind) {
      case CommitStep::Kind::kReplace: text += "R " + step.from + " " + step.to + "\r\n"; break;
      case CommitStep::Kind::kMove: text += "M " + step.from + " " + step.to + "\r\n"; break;
      case CommitStep::Kind::kRemove: text += "D " + step.to + "\r\n"; break;
    }
  }
  return text + std::string(kRecordEnd) + "\r\n";
}

// All or nothing: one bad line refuses the whole record, so no caller can carry out half of it.
// The lines are views into `bytes`; the names are copied into the steps.
std::optional<CommitRecord> ParseCommitRecord(std::string_view bytes) {
  if (bytes.size() > kMaxCommitRecordBytes) return std::nullopt;
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;  // every line ends
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  // Three lines are the least: title, one step, END. As END must come last, a record cut off at a
  // line end is refused, and so is one with lines after END.
  if (lines.size() < 3 || lines.front() != kRecordTitle || lines.back() != kRecordEnd) return std::nullopt;
  CommitRecord record;
  std::set<std::string> made;  // names a step makes or removes: each only once
  std::set<std::string> moved_away;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // The shortest line that gets past this has a letter, a blank and one character of a name.
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    const std::string_view rest = line.substr(2);
    const size_t blank = rest.find(' ');
    CommitStep step;
    switch (line[0]) {
      case 'R':
      case 'M':
        if (blank == std::string_view::npos) return std::nullopt;
        step.kind = line[0] == 'R' ? CommitStep::Kind::kReplace : CommitStep::Kind::kMove;
        step.from = std::string(rest.substr(0, blank));
        step.to = std::string(rest.substr(blank + 1));
        if (!IsDatabaseFileName(step.to)) return std::nullopt;
        // The condition has two arms: a replacement must come from a temporary file of its own
        // target, so "CL.INX.cmt~Ab3dE9" cannot replace CL.DTA; a move must come from another
        // database file.
        if (step.kind == CommitStep::Kind::kReplace ? !IsCommitTempName(step.from, step.to)
                                                    : !IsDatabaseFileName(step.from) || step.from == step.to) {
          return std::nullopt;
        }
        break;
      case 'D':
        if (blank != std::string_view::npos) return std::nullopt;
        step.kind = CommitStep::Kind::kRemove;
        step.to = std::string(rest);
        if (!IsDatabaseFileName(step.to)) return std::nullopt;
        break;
      default: return std::nullopt;
    }
    // Removals count here too, so a record cannot both replace and remove CL.KEY.
    if (!made.insert(step.to).second) return std::nullopt;
    if (step.kind == CommitStep::Kind::kMove) moved_away.insert(step.from);
    record.steps.push_back(std::move(step));
  }
  if (record.steps.size() > kMaxSteps) return std::nullopt;
  // A name moved away is never made again by another step: carried out a
  // second time, the move would take the new file.
  for (const std::string& name : moved_away) {
    // Looked at only after all lines are read, so it does not matter whether the move or the other
    // step came first.
    if (made.count(name) != 0) return std::nullopt;
  }
  return record;
}

// The set drops repeats and sorts: moving OLD.DTA and OLD.HDR to MOVED on drive A gives "A:MOVED",
// "A:OLD". Only a move can involve a second database, as a replacement's temporary file belongs to
// its target.
std::vector<std::string> InvolvedDatabases(const CommitRecord& record, char drive) {
  std::set<std::string> names;
  for (const CommitStep& step : record.steps) {
    names.insert(std::string(1, drive) + ":" + BaseOf(step.to));
    if (step.kind == CommitStep::Kind::kMove) names.insert(std::string(1, drive) + ":" + BaseOf(step.from));
  }
  return {names.begin(), names.end()};
}

// Can be started again from the top after any stop. If a rename of OLD to MOVED ended after
// OLD.DTA, the next pass finds that name gone, skips it and goes on with OLD.INX. A step that
// fails throws before the record is removed, so the record still tells what remains.
void FinishCommitRecord(const std::filesystem::path& folder, const CommitRecord& record,
                        const std::filesystem::path& record_path) {
  for (const CommitStep& step : record.steps) {
    switch (step.kind) {
      case CommitStep::Kind::kReplace:
      case CommitStep::Kind::kMove:
        // Gone: already moved.
        if (IsRegularFile(folder / step.from)) RenameCounted(folder / step.from, folder / step.to);
        break;
      case CommitStep::Kind::kRemove: RemoveCounted(folder / step.to); break;
    }
  }
  // The steps must be on the device before the record goes; otherwise a power cut could lose a
  // rename together with the only note of it. The second sync does the same for the removal of the
  // record.
  SyncFolder(folder);
  RemoveCounted(record_path);
  SyncFolder(folder);
}

DatabaseCommit::DatabaseCommit(const Drives& drives, std::string db) : drives_(drives), db_(std::move(db)) {
  folder_ = drives_.Resolve(db_ + std::string(kCommitRecordExt)).parent_path();
}

// After a finished Commit there are no steps left, so this drops files only when the change was
// not made.
DatabaseCommit::~DatabaseCommit() { AbandonAll(); }

// May run twice over the same files: Commit calls it when it fails early and leaves the steps in
// place, and the destructor then calls it again.
void DatabaseCommit::AbandonAll() {
  for (Step& step : steps_) {
    if (step.file) step.file->Abandon();
  }
}

// Turns "A:CL.DTA" into "CL.DTA". The length is tested first, as the two characters after it are
// read by index.
std::string DatabaseCommit::NameInFolder(std::string_view file) const {
  // The drive letter and the folder must be the commit's own.
  if (file.size() < 3 || file[0] != db_[0] || file[1] != ':') throw FileError(err::kBadFileName);
  const std::string name(file.substr(2));
  if (!IsDatabaseFileName(name)) throw FileError(err::kBadFileName);
  return name;
}

// Compares the new step with those before it in both directions, since a move may be added before
// or after the step that makes its old name. A clash throws and leaves the list as it was.
void DatabaseCommit::AddStep(Step step) {
  for (const Step& other : steps_) {
    if (other.to == step.to || (step.kind == CommitStep::Kind::kMove && other.to == step.from) ||
        (other.kind == CommitStep::Kind::kMove && other.from == step.to)) {
      throw FileError(err::kBadFileName);
    }
  }
  steps_.push_back(std::move(step));
}

// The step is added before the file is created, so a bad or clashing name is refused while nothing
// is on the disk yet. The reference returned stays good while further steps are added, because the
// NewFile lives on the heap, but it ends when Commit clears the steps.
NewFile& DatabaseCommit::Replace(std::string_view file, const NewFileOptions& options) {
  const std::string name = NameInFolder(file);
  NewFileOptions for_commit = options;
  for_commit.for_commit = true;
  auto new_file = std::make_unique<NewFile>();
  NewFile& out = *new_file;
  AddStep(Step{CommitStep::Kind::kReplace, "", name, std::move(new_file)});
  try {
    out.Create(folder_ / name, for_commit);
  } catch (...) {
    // Without this a step whose file was never created would stay in the list and be sealed by
    // Commit.
    steps_.pop_back();
    throw;
  }
  return out;
}

// Only notes the step. Whether `from` exists is not asked: FinishCommitRecord passes over a
// missing one, so a .KEY file that may not be there can be moved without a test.
void DatabaseCommit::Move(std::string_view from, std::string_view to) {
  AddStep(Step{CommitStep::Kind::kMove, NameInFolder(from), NameInFolder(to), nullptr});
}

void DatabaseCommit::Remove(std::string_view file) {
  AddStep(Step{CommitStep::Kind::kRemove, "", NameInFolder(file), nullptr});
}

void DatabaseCommit::Commit() {
  if (steps_.empty()) return;
  try {
    // All files are sealed before any is put in place, so a failure here, even on the last one,
    // finds the old files untouched.
    for (Step& step : steps_) {
      if (step.file) step.file->Seal();
    }
  } catch (...) {
    AbandonAll();
    throw;
  }
  // One new file is one rename: whole by itself.
  if (steps_.size() == 1 && steps_[0].file) {
    steps_[0].file->Commit();
    steps_.clear();
    return;
  }

  CommitRecord record;
  for (const Step& step : steps_) {
    // A replacement's `from` is empty in the step list and is filled in here, from the name its
    // temporary file was given.
    std::string from = step.kind == CommitStep::Kind::kReplace ? step.file->temp_path().filename().string() : step.from;
    record.steps.push_back(CommitStep{step.kind, std::move(from), step.to});
  }
  // The temporary files' names are on the device before the record that
  // names them.
  SyncFolder(folder_);

  // Lives to the end of the function, so it also covers the retry and the throw after it.
  const StopSignalsHeld held;
  // Comes before the record is written: from the moment the record stands, its steps depend on
  // these files.
  for (Step& step : steps_) {
    if (step.file) step.file->Keep();
  }
  const std::filesystem::path record_path = drives_.Resolve(db_ + std::string(kCommitRecordExt));
  try {
    NewFile out;
    out.Create(record_path);
    out.Append(FormatCommitRecord(record));
    out.Commit();
  } catch (...) {
    // Nothing has changed.
    AbandonAll();
    throw;
  }
  // From here on the change is made: by this run, or by the next open.
  try {
    FinishCommitRecord(folder_, record, record_path);
  } catch (const FileError&) {
    // Once more from where it stopped; a second failure leaves the record
    // for the next open.
    try {
      FinishCommitRecord(folder_, record, record_path);
    } catch (...) {
      // The record still names these files, so they are let go, not abandoned, and the list is
      // emptied to keep the destructor from abandoning them.
      for (Step& step : steps_) {
        if (step.file) step.file->LetGo();
      }
      steps_.clear();
      try {
        // Throws the second failure again just to sort it by type: a FileError becomes
        // CommitLeftToNextOpen with the same number, and anything else passes on unchanged.
        throw;
      } catch (const FileError& e) {
        throw CommitLeftToNextOpen(e.number(), db_);
      }
    }
  }
  for (Step& step : steps_) {
    if (step.file) step.file->LetGo();
  }
  steps_.clear();
}

// Goes through the folder's records one by one. Finishing one does not end the search, so a later
// record can still turn kFinished into kInUse or kRefused; those two return at once.
SettledCommits SettleLeftCommits(const Drives& drives, DatabaseLocks& locks, std::string_view db) {
  SettledCommits settled;
  std::filesystem::path folder;
  try {
    folder = drives.Resolve(std::string(db) + std::string(kCommitRecordExt)).parent_path();
  } catch (const FileError&) {
    return settled;  // no such database can be opened either
  }
  const std::string base = BaseName(db);
  const std::string own_record = base + std::string(kCommitRecordExt);
  const char drive = db[0];
  auto refuse = [&](std::string problem) {
    settled.outcome = SettledCommits::Outcome::kRefused;
    settled.problem = std::move(problem);
    return settled;
  };
  auto involves = [&](const CommitRecord& record) {
    const std::vector<std::string> dbs = InvolvedDatabases(record, drive);
    return std::find(dbs.begin(), dbs.end(), std::string(1, drive) + ":" + base) != dbs.end();
  };

  for (const std::string& name : RecordNames(folder)) {
    const std::string shown = std::string(1, drive) + ":" + name;
    const bool own = name == own_record;
    std::optional<CommitRecord> record;
    try {
      record = ParseCommitRecord(drives.ReadFile(shown, kMaxCommitRecordBytes));
    } catch (const FileError& e) {
      if (e.number() == err::kFileNotFound) continue;  // finished in the meantime
      if (own) return refuse(FileErrorText(e, shown));
      continue;
    }
    // A record under this database's own name must also involve it: A:CL.CMT holding only "D
    // OTHER.DTA" is treated like one that does not parse.
    if (!record || (own && !involves(*record))) {
      if (own) {
        return refuse(shown + " is damaged and was not used.");
      }
      continue;
    }
    if (!involves(*record)) continue;

    // The messages fit the prompt line with its pause.
    const std::string cut_short = shown + ": an unfinished change; ";
    // Asked before any lock is taken, so a read-only disk is reported without disturbing other
    // runs.
    if (!FolderWritable(folder)) return refuse(cut_short + "the disk is read-only.");
    // Every database it involves is this run's alone while it is finished.
    LockScope scope(locks, drives);
    std::vector<std::string> weaken;
    for (const std::string& other : InvolvedDatabases(*record, drive)) {
      // Has to be found out before Take, which makes the lock exclusive; afterwards a former
      // reader could not be told from a writer.
      const bool held_shared = locks.Holds(drives, other, LockMode::kShared) &&
                               !locks.Holds(drives, other, LockMode::kExclusive);
      bool in_use;
      try {
        in_use = scope.Take(other, LockMode::kExclusive) == LockResult::kInUse;
      } catch (const FileError& e) {
        for (const std::string& w : weaken) locks.Weaken(drives, w);
        return refuse(FileErrorText(e, other + std::string(kLockExt)));
      }
      if (in_use) {
        // Locks already raised in this round are put back first, for the databases before the busy
        // one may have been taken.
        for (const std::string& w : weaken) locks.Weaken(drives, w);
        settled.outcome = SettledCommits::Outcome::kInUse;
        return settled;
      }
      if (held_shared) weaken.push_back(other);
    }
    try {
      const StopSignalsHeld held;
      // Read again under the locks: its own run may have finished it.
      std::optional<CommitRecord> now;
      // A record that has vanished by now leaves `now` empty: nothing is carried out and the
      // outcome is not set to kFinished. Other read errors go to the outer handler and refuse the
      // database.
      try {
        now = ParseCommitRecord(drives.ReadFile(shown, kMaxCommitRecordBytes));
      } catch (const FileError& e) {
        if (e.number() != err::kFileNotFound) throw;
      }
      if (now) {
        FinishCommitRecord(folder, *now, folder / name);
        settled.outcome = SettledCommits::Outcome::kFinished;
      }
    } catch (const FileError& e) {
      for (const std::string& w : weaken) locks.Weaken(drives, w);
      return refuse(cut_short + e.what());
    }
    for (const std::string& w : weaken) locks.Weaken(drives, w);
    // What the change's kill left of its own temporary files.
    for (const std::string& other : InvolvedDatabases(*record, drive)) RemoveLeftCommitFiles(drives, other);
  }
  return settled;
}

// Clearing up is done as far as it goes: a FileError ends it quietly and does not stop the caller.
// The record's own temporary file is looked for under another mark, because Commit creates it as
// an ordinary new file, without for_commit.
void RemoveLeftCommitFiles(const Drives& drives, std::string_view db) {
  try {
    for (std::string_view ext : kDatabaseFileExts) {
      RemoveStaleTempFiles(drives.Resolve(std::string(db) + std::string(ext)), kCommitTempMark);
    }
    // A record killed while it was being written.
    RemoveStaleTempFiles(drives.Resolve(std::string(db) + std::string(kCommitRecordExt)), kNewTempMark);
  } catch (const FileError&) {
  }
}

}  // namespace kx
