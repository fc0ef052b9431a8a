#include "export/database_export.h"

#include "common/database_name.h"
#include "platform/mapped_file.h"
#include "platform/new_file.h"

namespace kx {

namespace {

// The file is made and written in pieces of about this size.
constexpr size_t kPieceBytes = 1 << 18;

}  // namespace

ExportOrder ReadExportOrder(const Drives& drives, std::string_view db, const Layout& layout,
                            const ScrambleKey& key, int limit) {
  MappedFile index;
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  index.OpenReadOnly(drives.Resolve(FileSpec(db, ".INX")), entry_size, kMaxRecords);
  ExportOrder order;
  std::string entry(entry_size, '\0');
  for (int p = 1; p <= kMaxRecords; ++p) {
    index.Read(p, entry.data());
    Unscramble(entry, static_cast<uint16_t>(p), key);
    if (IsIndexEnd(entry)) break;
    if (IsDeletedEntry(entry)) continue;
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
  if (!order.records.empty()) {
    MappedFile data;
    const size_t record_size = static_cast<size_t>(layout.record_size());
    data.OpenReadOnly(drives.Resolve(FileSpec(db, ".DTA")), record_size, kMaxRecords);
    std::string record(record_size, '\0');
    int row = 3;
    for (int r : order.records) {
      data.Read(r, record.data());
      Unscramble(record, static_cast<uint16_t>(r), key);
      AppendExportRecord(format, layout, record, row++, out);
      if (out.size() >= kPieceBytes) {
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

void WriteExport(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                 ExportFormat format, const ExportOrder& order, int cell_file_count, TextCharset charset,
                 std::string_view file) {
  NewFile out;
  // Never more open than the database's data.
  out.Create(drives.Resolve(file), NewFileOptions{.most_open = drives.FileMode(FileSpec(db, ".DTA"))});
  std::string encoded;
  BuildExportPieces(drives, db, layout, key, format, order, cell_file_count, [&](std::string_view piece) {
    if (charset == TextCharset::kCp437) {
      out.Append(piece);
      return;
    }
    EncodeTextInto(piece, charset, &encoded);
    out.Append(encoded);
  });
  out.Commit();
}

}  // namespace kx
