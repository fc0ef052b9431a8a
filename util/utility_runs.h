// The work of each utility as a plain request and one run, which the
// dialogue and a job from the command line both call: a copy, a rename, a
// delete and a merge. The caller has asked for the names and taken the locks
// (a copy's source and a merge's databases opened, the other names
// claimed); the run checks what it finds under the names, does the work and
// writes its steps as lines on the session's console (a job's console shows
// nobody anything: the job tells its own summary). A run asks nothing: the
// dialogue shows its closing message from the outcome.
#ifndef KX_UTIL_UTILITY_RUNS_H_
#define KX_UTIL_UTILITY_RUNS_H_

#include <string>
#include <string_view>

#include "common/database/open_database.h"
#include "util/util_session.h"

namespace kx {

// Refusals by the two names alone, before any file is looked at.
enum class NamePair { kFine, kSame, kMixedProtection };
NamePair CompareNames(std::string_view first, std::string_view second);

enum class UtilityEnd {
  kDone,
  kMissing,          // the database to work on is not there
  kTargetExists,     // the name to make is taken (a copy without replace)
  kIncompatible,     // a protected and an unprotected name; a merge's layouts
  kSame,             // both names are the same database
  kTooManyRecords,   // a merge would pass 9,999 records
  kFailed,           // a file error; `error` says which
};

struct UtilityOutcome {
  UtilityEnd end = UtilityEnd::kDone;
  int records = 0;    // copy: the records copied; merge: the records appended
  int total = 0;      // merge: the records of the first database afterwards
  std::string error;  // kFailed: the error
  // kFailed after the commit record was made: the change is made, and the
  // next open of the database finishes it (never "as it was").
  bool finished_at_next_open = false;
  // delete: the index or data file that was missing ("A:X.INX").
  std::string missing;
  // delete: a file that could not be removed after the header was, and why
  // ("A:X.DTA: Device I/O Error"); the database is deleted all the same.
  // merge, kFailed: why the first database could not be put back.
  std::string left;
};

struct CopyRequest {
  std::string source;    // "A:CLIENTS"
  std::string target;    // "B:BACKUP"
  bool replace = false;  // a target that exists may be written over
};

// Copies the source (opened as a reader) onto the target (claimed as a
// writer) as its files are stored: a protected database byte for byte. The
// index and the data file are copied up to and including their end markers.
// A failure part way removes the target's files (kFailed, after the lines
// "Line n Error e", "ERROR DURING COPY", "DELETING ALL OUTPUT FILES").
UtilityOutcome RunCopy(UtilSession& s, const CopyRequest& request, const OpenedDatabase& source);

struct RenameRequest {
  std::string from;  // "A:OLD"
  std::string to;    // "A:NEW", on the same drive
};

// Renames a database, both names claimed. A failure part way puts the old
// names back.
UtilityOutcome RunRename(UtilSession& s, const RenameRequest& request);

struct DeleteRequest {
  std::string db;
};

// Deletes a database, its name claimed: the header first (a failure there
// changes nothing), then the index, data and key files, each told on its
// own line from row 18.
UtilityOutcome RunDelete(UtilSession& s, const DeleteRequest& request);

struct MergeRequest {
  std::string first;   // merged into
  std::string second;  // only read
};

// Appends the second database's records to the first (opened as a writer,
// the second as a reader with the same key) and rebuilds the first's index
// in physical order. Compatible databases have the same record size and
// number of fields. A failure part way puts the first database back as it
// was (kFailed, after the lines of the merge's error).
UtilityOutcome RunMerge(UtilSession& s, const MergeRequest& request, const OpenedDatabase& first,
                        const OpenedDatabase& second);

}  // namespace kx

#endif  // KX_UTIL_UTILITY_RUNS_H_
