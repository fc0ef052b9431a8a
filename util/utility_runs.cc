/*
 * Turns each request into a UtilityOutcome: the names and the databases found under them are
 * checked first, and any refusal returns before a file is changed. The file work itself is left to
 * the copy, rename, delete and merge helpers, while progress goes line by line to the session's
 * console. A FileError thrown by the copying, renaming or appending is caught here and becomes a
 * kFailed outcome. Copy and merge share the session's batch size, so the first of them to set it
 * decides it for later runs.
 */
#include "util/utility_runs.h"

#include "common/database/database_commit.h"
#include "common/database/database_name.h"
#include "common/database/numeric_value.h"
#include "platform/files/file_error.h"
#include "util/database_files.h"
#include "util/database_merge.h"
#include "util/record_batch.h"

namespace kx {

namespace {

UtilityOutcome Ended(UtilityEnd end, std::string error = "") {
  UtilityOutcome outcome;
  outcome.end = end;
  outcome.error = std::move(error);
  return outcome;
}

// Takes the error by reference so that its dynamic type survives: the pointer cast gives null for
// any FileError that is not a CommitLeftToNextOpen, and the flag then stays false.
UtilityOutcome Failed(const FileError& e) {
  UtilityOutcome outcome = Ended(UtilityEnd::kFailed, e.what());
  outcome.finished_at_next_open = dynamic_cast<const CommitLeftToNextOpen*>(&e) != nullptr;
  return outcome;
}

}  // namespace

// The comparison is exact, so "A:X" and "a:X" count as two names; callers must pass both in the
// same spelling.
NamePair CompareNames(std::string_view first, std::string_view second) {
  if (first == second) return NamePair::kSame;
  if (IsProtectedName(first) != IsProtectedName(second)) return NamePair::kMixedProtection;
  return NamePair::kFine;
}

// The name check comes before the look at `replace`, so even a copy that may overwrite is refused
// when source and target are the same.
UtilityOutcome RunCopy(UtilSession& s, const CopyRequest& request, const OpenedDatabase& source) {
  switch (CompareNames(request.source, request.target)) {
    case NamePair::kSame: return Ended(UtilityEnd::kSame);
    case NamePair::kMixedProtection: return Ended(UtilityEnd::kIncompatible);
    case NamePair::kFine: break;
  }
  if (!request.replace && DatabaseExists(s.drives, request.target)) return Ended(UtilityEnd::kTargetExists);

  s.console.Locate(20, 1);
  // Declared outside the try block because the error lines below read the position the copy had
  // reached.
  CopyPosition at;
  CopyFileSteps steps;
  steps.before_file = [&](std::string_view ext) { s.WriteLine("Copying " + FileSpec(request.source, ext) + "..."); };
  steps.records_per_batch = [&](size_t record_size) {
    // Has an effect only while the batch size is 1 or less; a size set earlier is kept, even for
    // another record size.
    s.SetBatchSize(record_size);
    return RecordsPerBatch(s.batch_size);
  };
  UtilityOutcome outcome;
  try {
    outcome.records =
        WriteDatabaseCopy(s.drives, request.source, request.target, source.layout, source.key, steps, at);
  } catch (const FileError& e) {
    s.WriteLine("Line" + InlineNumber(at.line) + "Error" + InlineNumber(e.number()));
    if (!e.file().empty()) s.WriteLine(e.what());
    s.WriteLine("ERROR DURING COPY");
    s.WriteLine("DELETING ALL OUTPUT FILES");
    s.console.Beep();
    // Failed builds a fresh outcome, so `records` is 0 however far the copy got.
    return Failed(e);
  }
  return outcome;
}

// Renaming an existing database to its own name ends as kTargetExists, since the lookup of the new
// name finds the old database.
UtilityOutcome RunRename(UtilSession& s, const RenameRequest& request) {
  if (!DatabaseExists(s.drives, request.from)) return Ended(UtilityEnd::kMissing);
  if (DatabaseExists(s.drives, request.to)) return Ended(UtilityEnd::kTargetExists);
  if (CompareNames(request.from, request.to) == NamePair::kMixedProtection) return Ended(UtilityEnd::kIncompatible);
  try {
    RenameDatabase(s.drives, request.from, request.to);
  } catch (const FileError& e) {
    return Failed(e);
  }
  return Ended(UtilityEnd::kDone);
}

UtilityOutcome RunDelete(UtilSession& s, const DeleteRequest& request) {
  if (!DatabaseExists(s.drives, request.db)) return Ended(UtilityEnd::kMissing);
  const DeletedFiles deleted = DeleteDatabaseFiles(s.drives, request.db);
  if (!deleted.header_removed) return Ended(UtilityEnd::kFailed, deleted.header_error);

  // With the header gone the run counts as done: `end` stays kDone, and trouble with the other
  // files shows only in `missing` and `left`.
  UtilityOutcome outcome;
  const std::string name = BaseName(request.db);
  // Each file on its own line: the full name when it went, the name as
  // typed when it was missing.
  auto report = [&](std::string_view ext, FileRemoval removal, const std::string& error) {
    const std::string file = FileSpec(request.db, ext);
    switch (removal) {
      case FileRemoval::kRemoved: s.WriteLine(file + " Deleted"); break;
      case FileRemoval::kMissing:
        s.WriteLine(name + std::string(ext) + " NOT FOUND");
        s.console.Beep();
        // Only the first missing file is kept: if index and data are both gone for "A:X", this
        // holds "A:X.INX", as the index is reported first.
        if (outcome.missing.empty()) outcome.missing = file;
        break;
      case FileRemoval::kFailed:
        s.WriteLine(name + std::string(ext) + " NOT DELETED (" + error + ")");
        s.console.Beep();
        if (outcome.left.empty()) outcome.left = file + ": " + error;
        break;
    }
  };
  s.console.Locate(18, 1);
  s.WriteLine(FileSpec(request.db, kHeaderExt) + " Deleted");
  report(kIndexExt, deleted.index, deleted.index_error);
  report(kDataExt, deleted.data, deleted.data_error);
  // A key file is mentioned only when removing it failed; one that was removed or never existed
  // gets no line.
  if (!deleted.key_error.empty()) report(kKeyExt, FileRemoval::kFailed, deleted.key_error);
  return outcome;
}

UtilityOutcome RunMerge(UtilSession& s, const MergeRequest& request, const OpenedDatabase& first,
                        const OpenedDatabase& second) {
  // Appending would read the records it is writing.
  if (request.first == request.second) return Ended(UtilityEnd::kSame);
  // Field widths are not compared one by one: two fields of 8 and 6 match two of 10 and 4.
  if (IsProtectedName(request.first) != IsProtectedName(request.second) ||
      second.layout.record_size() != first.layout.record_size() ||
      second.layout.field_count() != first.layout.field_count()) {
    return Ended(UtilityEnd::kIncompatible);
  }

  // Lives outside the try block so that the error lines can still ask it for its position.
  DatabaseMerge merge(s.drives, request.first, request.second, first.layout, first.key);
  s.WriteLine("Locating last record in " + BaseName(request.first));
  const int p0 = merge.LocateEnd();
  s.WriteLine("Append starts at no." + InlineNumber(p0));
  // The index numbers records with four digits: refused before anything is
  // written.
  if (!merge.MergedFitsLimit()) return Ended(UtilityEnd::kTooManyRecords);
  s.SetBatchSize(static_cast<size_t>(first.layout.record_size()));

  // Until the new data file and index are committed together, a failure
  // leaves the first database as it was.
  UtilityOutcome outcome;
  try {
    s.WriteLine("Appending has begun...");
    outcome.records = merge.Write(RecordsPerBatch(s.batch_size), [&](int copied) {
      s.WriteLine("Merge completed successfully,");
      s.WriteLine(InlineNumber(copied) + "records were copied across.");
      s.WriteLine("Building new Index...");
    });
  } catch (const FileError& e) {
    // An empty text still blanks the row, clearing what an earlier line left there.
    s.WriteLine("");
    s.WriteLine("Error" + InlineNumber(e.number()) + " at line" + InlineNumber(merge.position()));
    // An error about a file of its own (a link in a database's place) says
    // which file.
    if (!e.file().empty()) s.WriteLine(e.what());
    s.console.Beep();
    s.WriteLine("An error has occurred during the merge.");
    s.WriteLine("I will therefore restore the");
    s.WriteLine("end-of-file marker for " + request.first);
    s.WriteLine("to its original location.");
    return Failed(e);
  }
  // p0 is the number the first appended record takes, so p0 - 1 records were there before: with p0
  // = 41 and 10 appended, the total is 50.
  outcome.total = p0 - 1 + outcome.records;
  s.WriteLine("");
  s.WriteLine("Index created successfully.");
  s.WriteLine("It is in 'physical' sequence.");
  return outcome;
}

}  // namespace kx
