// Reading a database for export: the records in the order of its index
// (the order of the last sort), deleted ones left out, unscrambled in a
// protected database; and the export file built from them. The database is
// only read.
//
// An export is a request (the format and where the file goes) and one run,
// RunExport, which the dialogue and a job from the command line both call.
#ifndef KX_EXPORT_DATABASE_EXPORT_H_
#define KX_EXPORT_DATABASE_EXPORT_H_

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "common/database/open_database.h"
#include "common/database/scrambler.h"
#include "export/export_formats.h"
#include "platform/files/drives.h"
#include "platform/text/text_charset.h"

namespace kx {

struct ExportOrder {
  std::vector<int> records;  // data record numbers, in index order
  int left_out = 0;          // live records past the limit
  // The index entries before the end marker, deleted ones included: the
  // record count the main program keeps for the database.
  int entries = 0;
};

// Walks NAME.INX from position 1 to its end marker (or an entry read past
// the end of the file), skipping deleted entries; at most `limit` records are
// taken. Throws FileError (53 when the index is missing).
ExportOrder ReadExportOrder(const Drives& drives, std::string_view db, const Layout& layout,
                            const ScrambleKey& key, int limit);

// The export file of the records in `order`, made piece by piece: `sink`
// gets each piece (about 256 KiB of code page 437 text) in turn, so that a
// file of any size passes through one buffer. Throws FileError (a missing
// data file, or an entry naming no data record).
void BuildExportPieces(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                       ExportFormat format, const ExportOrder& order, int cell_file_count,
                       const std::function<void(std::string_view)>& sink);

// The bytes of the export file, all of them.
std::string BuildExport(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                        ExportFormat format, const ExportOrder& order, int cell_file_count);

// Where an export goes.
enum class ExportDestination {
  kDriveFile,       // a file of a drive, "B:CLIENTS.CSV"
  kOutsideFile,     // a file named by its path, outside the drives
  kStandardOutput,  // a stream (a job's standard output)
};

// The export asked for, of a database opened for reading.
struct ExportRequest {
  ExportFormat format = ExportFormat::kMailMerge;
  ExportDestination destination = ExportDestination::kDriveFile;
  std::string file;              // kDriveFile: "B:CLIENTS.CSV"
  std::filesystem::path path;    // kOutsideFile
  std::FILE* stream = nullptr;   // kStandardOutput
  TextCharset charset = TextCharset::kCp437;  // the text of the file
  // The count the cell file's last line carries: what the main program
  // handed over as its record count (ExportOrder::entries for a job).
  int cell_file_count = 0;
};

// "B:CLIENTS.CSV": the file a drive gets, named after the database.
std::string ExportFileName(std::string_view db, char drive, ExportFormat format);

// Writes the records of `order` as asked. A file is written whole or not at
// all, beside the old one and moved over it when complete, and is never more
// open than the database's data file; a file outside the drives must be a
// regular file (no link, no device) when it is there already. Throws
// FileError: the database is unchanged and no file is left half written
// (what went to a stream stays there).
void RunExport(const Drives& drives, const OpenedDatabase& database, const ExportRequest& request,
               const ExportOrder& order);

}  // namespace kx

#endif  // KX_EXPORT_DATABASE_EXPORT_H_
