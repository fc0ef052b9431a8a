#include "export/database_export.h"

#include "common/database_name.h"
#include "platform/mapped_file.h"

namespace kx {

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

std::string BuildExport(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                        ExportFormat format, const ExportOrder& order, int cell_file_count) {
  std::string out;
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
    }
  }
  AppendExportTail(format, layout, cell_file_count, out);
  return out;
}

}  // namespace kx
