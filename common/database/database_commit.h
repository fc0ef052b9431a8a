// One change of a database's files, whole or not at all, whatever stops it.
//
// A change that touches more than one file of a database (a copy over it, a
// rename, a delete, a merge, an import, a clone, a repair) cannot be made in
// one step: renames of several files happen one after the other. So:
//   1. every new file is written beside the one it replaces, as a temporary
//      file "NAME.EXT.cmt~XXXXXX" (NewFile), flushed and held;
//   2. the stopping signals are held back (StopSignalsHeld), and a commit
//      record NAME.CMT is written beside the database and made durable: it
//      says, step by step, which temporary file replaces which file, which
//      file is moved to which name and which file is removed;
//   3. the steps are carried out in their order;
//   4. the record is removed, and the signals are let through.
// Until the record is durable nothing has changed (a stop removes the
// temporary files, a kill leaves them to the next open, which removes them).
// Once it is, the change is finished: by this run, or, after a kill or a
// power cut, by the next program that opens a database the record involves
// (OpenDatabase and ClaimDatabase call SettleLeftCommits first, under the
// writer's lock of every database the record names). Every step is safe to
// carry out again: a temporary file or an old name that is gone was already
// moved, a file that is gone was already removed; no name is the target of
// two steps, and no step moves a name another step makes.
//
// A change of a single file (the sort's new index) is one rename and needs
// no record.
//
// The record is a text file of lines ending CR LF, at most 4 KiB:
//   KX-COMMIT 1
//   R CL.DTA.cmt~Ab3dE9 CL.DTA     the temporary file replaces CL.DTA
//   M OLD.HDR NEW.HDR              OLD.HDR is moved to NEW.HDR
//   D CL.KEY                       CL.KEY is removed
//   END
// It names only files of its own folder: a database file (a base name of
// the system, then .HDR, .DTA, .INX or .KEY) or a commit's temporary file
// of one. A record that is anything else (a link, a FIFO, bytes that do not
// parse, a name outside these) is refused, never followed: the database it
// is named after cannot be opened until it is removed. Drive listings never
// show it.
//
// The order of each commit (phase: files written first, then these steps):
//   copy onto a new or an existing name (target T, source S):
//       R T.DTA, R T.INX, R T.KEY (or D T.KEY when S has none), R T.HDR last,
//       so a listing shows T only once it is whole; record T.CMT.
//   rename A to B:
//       M A.DTA B.DTA, M A.INX B.INX, M A.KEY B.KEY (or D B.KEY when A has
//       none), M A.HDR B.HDR last; record A.CMT, involving A and B.
//   delete D:
//       D D.HDR first (no longer seen), D D.INX, D D.DTA, D D.KEY; record D.CMT.
//   merge S into F:
//       F's data file written anew (its records, then S's), R F.DTA, R F.INX;
//       record F.CMT.
//   import (replace or add):
//       R DB.DTA, R DB.INX; record DB.CMT.
//   clone into C:
//       R C.DTA, R C.INX, D C.KEY, R C.HDR last; record C.CMT.
//   the sort's index:
//       R DB.INX alone: one rename, no record.
//   kx-fix:
//       R DB.DTA (only when a record or the end marker was mended), R DB.INX;
//       record DB.CMT (none when only the index is new).
#ifndef KX_COMMON_DATABASE_DATABASE_COMMIT_H_
#define KX_COMMON_DATABASE_DATABASE_COMMIT_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/database_lock.h"
#include "platform/files/drives.h"
#include "platform/files/file_error.h"
#include "platform/files/new_file.h"

namespace kx {

inline constexpr size_t kMaxCommitRecordBytes = 4096;

struct CommitStep {
  enum class Kind { kReplace, kMove, kRemove };
  Kind kind = Kind::kReplace;
  std::string from;  // kReplace: the temporary file; kMove: the old name; kRemove: empty
  std::string to;    // the name the step makes or, for kRemove, removes
};

struct CommitRecord {
  std::vector<CommitStep> steps;
};

std::string FormatCommitRecord(const CommitRecord& record);
// Nothing when the bytes are not a record this system writes.
std::optional<CommitRecord> ParseCommitRecord(std::string_view bytes);
// The databases a record changes ("A:CL"), on `drive`, in name order.
std::vector<std::string> InvolvedDatabases(const CommitRecord& record, char drive);

// Thrown by Commit when its record was made durable but a step failed
// twice: the change is made, and the next program that opens the database
// finishes it. Its message says so; a caller must never report the
// database as it was.
class CommitLeftToNextOpen : public FileError {
 public:
  CommitLeftToNextOpen(int number, const std::string& db)
      : FileError(number,
                  std::string(FileErrorMessage(number)) + "; the change of " + db +
                      " is finished when it is next opened",
                  db) {}
};

class DatabaseCommit {
 public:
  // A change of files in the folder of `db` ("A:CL"), whose record is
  // "A:CL.CMT".
  DatabaseCommit(const Drives& drives, std::string db);
  // What was not committed is dropped: its temporary files are removed.
  ~DatabaseCommit();
  DatabaseCommit(const DatabaseCommit&) = delete;
  DatabaseCommit& operator=(const DatabaseCommit&) = delete;

  // The steps, in the order they are carried out. Files are named as the
  // drives name them ("A:CL.DTA"), all on the commit's drive, each a
  // database file. Replace returns the new file to write (its temporary
  // file is created now). Throw FileError (64 for a name that is not a
  // database file of the commit's drive).
  NewFile& Replace(std::string_view file, const NewFileOptions& options = {});
  void Move(std::string_view from, std::string_view to);
  void Remove(std::string_view file);

  // Carries the change out as above. Throws FileError when it could not be
  // begun (nothing changed); throws CommitLeftToNextOpen when a step failed
  // twice (the record stays, and the next open finishes the change).
  void Commit();

 private:
  struct Step {
    CommitStep::Kind kind;
    std::string from;  // file name within the folder
    std::string to;
    std::unique_ptr<NewFile> file;  // kReplace
  };
  std::string NameInFolder(std::string_view file) const;
  void AddStep(Step step);
  void AbandonAll();

  const Drives& drives_;
  std::string db_;
  std::filesystem::path folder_;
  std::vector<Step> steps_;
};

// Carries out the steps of a record found in `folder` (a left one, or the
// one just written) and removes the record. Steps already done are passed
// over. Throws FileError.
void FinishCommitRecord(const std::filesystem::path& folder, const CommitRecord& record,
                        const std::filesystem::path& record_path);

// What a program opening `db` found of commits cut short.
struct SettledCommits {
  enum class Outcome {
    kNothingLeft,
    kFinished,  // a record involving `db` was found and its change finished
    kInUse,     // one was found, but another run holds a database it involves
    kRefused,   // one that cannot be used or finished; `problem` says why
  };
  Outcome outcome = Outcome::kNothingLeft;
  std::string problem;
};

// Finds the commit records in the folder of `db` that involve it and
// finishes them, each under the writer's lock of every database it names
// (taken for the moment and let go again; a lock this table held before is
// kept as it was, one held as a reader is made a writer's for the moment).
// A record named after `db` that is damaged or planted refuses it; one
// named after another database is that database's business. Leaves nothing
// held that was not held before.
SettledCommits SettleLeftCommits(const Drives& drives, DatabaseLocks& locks, std::string_view db);

// Removes the temporary files of commits of `db` that no live run holds
// (left by a run killed before its record was written). The caller holds
// the writer's lock of `db`.
void RemoveLeftCommitFiles(const Drives& drives, std::string_view db);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_DATABASE_COMMIT_H_
