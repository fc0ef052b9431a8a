/*
 * Turns a database's index and data files into an export while holding one piece of it in memory.
 * ReadExportOrder comes first and settles which records go out; RunExport takes that order, picks
 * the destination and has the pieces built from it. Each piece passes through nested callbacks,
 * which convert it to the requested character set and hand it to a new file or a stream. Failures
 * travel as exceptions, so a file that fails midway is not committed.
 */
#include "export/database_export.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/database/database_name.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/files/mapped_file.h"
#include "platform/files/new_file.h"

namespace kx {

namespace {

// The file is made and written in pieces of about this size.
constexpr size_t kPieceBytes = 1 << 18;

}  // namespace

ExportOrder ReadExportOrder(const Drives& drives, std::string_view db, const Layout& layout,
                            const ScrambleKey& key, int limit) {
  MappedFile index;
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  index.OpenReadOnly(drives.Resolve(FileSpec(db, kIndexExt)), entry_size, kMaxRecords);
  ExportOrder order;
  std::string entry(entry_size, '\0');
  for (int p = 1; p <= kMaxRecords; ++p) {
    index.Read(p, entry.data());
    // The position takes part in the unscrambling, as the record number does for data records. It
    // must come before the end and deletion tests, which look at plain bytes.
    Unscramble(entry, static_cast<uint16_t>(p), key);
    if (IsIndexEnd(entry)) break;
    // Counted before the deletion test: five entries with two deleted give entries 5 and three
    // live records.
    order.entries = p;
    if (IsDeletedEntry(entry)) continue;
    // The walk goes on past the limit to keep both counts complete: with limit 2 and five live
    // records, left_out ends at 3.
    if (static_cast<int>(order.records.size()) < limit) {
      order.records.push_back(EntryRecordNumber(entry));
    } else {
      ++order.left_out;
    }
  }
  return order;
}

void BuildExportPieces(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                       ExportFormat format, const ExportOrder& order, int cell_file_count,
                       const std::function<void(std::string_view)>& sink) {
  std::string out;
  out.reserve(kPieceBytes + static_cast<size_t>(layout.record_size()) * 8);
  AppendExportHead(format, layout, static_cast<int>(order.records.size()), out);
  // With no records the data file is not even opened, yet head and tail are still made.
  if (!order.records.empty()) {
    MappedFile data;
    const size_t record_size = static_cast<size_t>(layout.record_size());
    data.OpenReadOnly(drives.Resolve(FileSpec(db, kDataExt)), record_size, kMaxRecords);
    std::string record(record_size, '\0');
    // Rows 1 and 2 of a cell file hold the headings; this must agree with kHeadingRows in
    // export_formats.cc.
    int row = 3;
    for (int r : order.records) {
      data.Read(r, record.data());
      Unscramble(record, static_cast<uint16_t>(r), key);
      AppendExportRecord(format, layout, record, row++, out);
      if (out.size() >= kPieceBytes) {
        // The view points into out, so the sink must be done with it before the clear.
        sink(out);
        out.clear();
      }
    }
  }
  AppendExportTail(format, layout, cell_file_count, out);
  if (!out.empty()) sink(out);
}

std::string BuildExport(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                        ExportFormat format, const ExportOrder& order, int cell_file_count) {
  std::string all;
  BuildExportPieces(drives, db, layout, key, format, order, cell_file_count,
                    [&](std::string_view piece) { all += piece; });
  return all;
}

namespace {

// The pieces of the file brought to `charset`, each given to `write`.
void BuildEncodedPieces(const Drives& drives, const OpenedDatabase& database, const ExportRequest& request,
                        const ExportOrder& order, const std::function<void(std::string_view)>& write) {
  std::string encoded;
  BuildExportPieces(drives, database.db, database.layout, database.key, request.format, order,
                    request.cell_file_count, [&](std::string_view piece) {
                      if (request.charset == TextCharset::kCp437) {
                        write(piece);
                        return;
                      }
                      // Code page 437 has one byte per character, so a piece boundary cannot split
                      // one and each piece converts on its own.
                      EncodeTextInto(piece, request.charset, &encoded);
                      write(encoded);
                    });
}

void WriteNewFile(const Drives& drives, const OpenedDatabase& database, const ExportRequest& request,
                  const ExportOrder& order, const std::filesystem::path& target) {
  NewFile out;
  // What the database keeps from other users its export keeps from them too.
  out.Create(target, NewFileOptions{.most_open = drives.FileMode(FileSpec(database.db, kDataExt))});
  BuildEncodedPieces(drives, database, request, order, [&](std::string_view piece) { out.Append(piece); });
  out.Commit();
}

[[noreturn]] void StreamFailed(std::FILE* stream) {
  // Saved first, because clearerr may change errno.
  const int error = errno;
  std::clearerr(stream);
  throw FileError(FileErrorFromErrno(error));
}

}  // namespace

std::string ExportFileName(std::string_view db, char drive, ExportFormat format) {
  return std::string(1, drive) + ":" + BaseName(db) + "." + std::string(ExportExtension(format));
}

void RunExport(const Drives& drives, const OpenedDatabase& database, const ExportRequest& request,
               const ExportOrder& order) {
  switch (request.destination) {
    case ExportDestination::kDriveFile:
      WriteNewFile(drives, database, request, order, drives.Resolve(request.file));
      return;
    case ExportDestination::kOutsideFile: {
      // Only a regular file is replaced: a link, a folder, a device or a
      // FIFO under the name is left as it is.
      struct stat old;
      // lstat looks at the name itself, so a link is refused even when it leads to a regular file.
      // When lstat fails, as for a new name, creating the file decides.
      if (::lstat(request.path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
        throw FileError(err::kNotRegularFile, request.path.string());
      }
      WriteNewFile(drives, database, request, order, request.path);
      return;
    }
    case ExportDestination::kStandardOutput:
      BuildEncodedPieces(drives, database, request, order, [&](std::string_view piece) {
        if (std::fwrite(piece.data(), 1, piece.size(), request.stream) != piece.size()) StreamFailed(request.stream);
      });
      // fwrite may only fill the stream's buffer, so a full disk can first show up here.
      if (std::fflush(request.stream) != 0) StreamFailed(request.stream);
      return;
  }
}

}  // namespace kx
