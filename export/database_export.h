// Reading a database for export: the records in the order of its index
// (the order of the last sort), deleted ones left out, unscrambled in a
// protected database; and the export file built from them. The database is
// only read.
#ifndef KX_EXPORT_DATABASE_EXPORT_H_
#define KX_EXPORT_DATABASE_EXPORT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_layout.h"
#include "common/scrambler.h"
#include "export/export_formats.h"
#include "platform/drives.h"
#include "platform/text_charset.h"

namespace kx {

struct ExportOrder {
  std::vector<int> records;  // data record numbers, in index order
  int left_out = 0;          // live records past the limit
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

// Writes the export file as `file` ("B:CLIENTS.CSV") in `charset`, beside
// the old one and moved over it only when complete. Throws FileError.
void WriteExport(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                 ExportFormat format, const ExportOrder& order, int cell_file_count, TextCharset charset,
                 std::string_view file);

}  // namespace kx

#endif  // KX_EXPORT_DATABASE_EXPORT_H_
