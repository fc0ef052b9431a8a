// Filling a database with imported records, all or nothing.
//
// The whole input is read before anything is committed: every problem that
// stops the import (a value that is no number for a "#" field, a number too
// large for its field, two headings for one field, input that ends inside a
// DIF tuple, more records than an index entry can number, ...) is found and
// listed, and then nothing of the database is written.
//
// The records go to new data and index files beside the database's own,
// written while the input is read:
//   replace  record k is data record k and index entry k, from 1, then the
//            end markers at k;
//   add      the database's data records up to its end marker and its index
//            entries up to theirs come first, as they are stored; the new
//            records follow at the next data record number and index
//            position, each scrambled with its own number in a protected
//            database; the total may not pass 9,999 records.
// Only once the whole input has been read without a problem does
// ReplaceDataAndIndex put the new files in the database's place, both by
// one database commit (common/database/database_commit.h). Any failure or stop
// before that (a problem, a read or write error, a killed process) leaves
// the database exactly as it was; one during the commit leaves the whole
// import, finished by the next program that opens the database. A
// database that can only be read is refused and left as it is.
#ifndef KX_IMPORT_DATABASE_IMPORT_H_
#define KX_IMPORT_DATABASE_IMPORT_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/database_commit.h"
#include "common/database/field_layout.h"
#include "common/database/open_database.h"
#include "common/database/scrambler.h"
#include "import/import_reader.h"
#include "platform/files/drives.h"
#include "platform/files/new_file.h"

namespace kx {

enum class ImportMode { kReplace, kAdd };

enum class ImportStatus {
  kImported,
  kProblems,          // see `problems`; nothing was written
  kNoColumns,         // no heading of the CSV file names a field
  kNoRoom,            // added, the records would pass 9,999
  kFailed,            // a read or write error; the database is unchanged
  kFinishedAtNextOpen,  // a write error once the commit was recorded: the
                        // next open of the database finishes the import
  kReadOnly,          // the database can only be read; nothing was written
};

struct ImportResult {
  ImportStatus status = ImportStatus::kFailed;
  int records = 0;          // records imported (or read before the failure)
  int kept_records = 0;     // added: the records the database held before
  int room = 0;             // of kNoRoom: the records it can still take
  int error_number = 0;     // the file error of kFailed and kFinishedAtNextOpen
  std::vector<ImportProblem> problems;  // of kProblems
  ImportChanges changes;
  std::vector<std::string> columns_left_out;  // CSV: headings that name no field
  std::vector<std::string> fields_not_named;  // CSV: fields left blank
};

ImportResult ImportDatabase(const Drives& drives, std::string_view db, const Layout& layout,
                            const ScrambleKey& key, RecordReader& reader, ImportMode mode = ImportMode::kReplace);

// The import asked for, into a database opened as a writer: the dialogue
// and a job from the command line both fill it.
struct ImportRequest {
  std::string input;           // the input file as the report names it: "B:IN.CSV", or the path given
  std::filesystem::path path;  // the file itself
  ImportFormat format = ImportFormat::kMailMerge;
  ImportMode mode = ImportMode::kReplace;
};

// The import as the import program runs it: the input file read in its own
// character set (a regular file only, no link followed). Throws FileError
// when the input file cannot be opened or read before the import begins
// (nothing written then).
ImportResult RunImport(const Drives& drives, const OpenedDatabase& database, const ImportRequest& request);

// Puts the new data and index files in place of the database's own: the
// commit of both. Returns kImported, or kFailed (nothing changed) or
// kFinishedAtNextOpen (the change is recorded) with `error_number` set.
ImportStatus ReplaceDataAndIndex(DatabaseCommit& commit, int* error_number);

// The records the database holds: its index entries before the end marker,
// deleted ones left out (0 when it has no index). Throws FileError.
int CountLiveRecords(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key);

// The changes an import made to the values without stopping, one line each
// ("Values cut to fit their field: 3, the first on line 7 (STREET)"): what
// the user checks in the records they name.
std::vector<std::string> ImportChangeLines(const ImportResult& result);

// What the import program says once the import is over: after an import,
// the report (the count, and every change made to the values); after a
// failure, why nothing was imported.
std::vector<std::string> ImportReportLines(const ImportResult& result, std::string_view input_file,
                                           std::string_view db, const Layout& layout, ImportMode mode);

}  // namespace kx

#endif  // KX_IMPORT_DATABASE_IMPORT_H_
