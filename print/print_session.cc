/*
 * Opens the database named in the chain context and gives the report steps its index entries and
 * field values. LoadIndex sizes the cache and opens both files from layout and key, so these must
 * be set before it runs. IndexEntry and RecordValues then read through what it left open.
 */
#include "print/print_session.h"

#include "common/database/database_name.h"
#include "common/shell/screen.h"
#include "platform/files/file_extensions.h"
#include "platform/files/mapped_file.h"

namespace kx {

PrintSession::PrintSession(Platform& platform, ChainContext& context)
    : platform(platform),
      console(platform.console),
      ctx(context),
      input(platform.console, context.pending_keys, context.smart_keys) {}

void PrintSession::LoadIndex(bool count_records) {
  // Held back for the record, the field values and the report's sums.
  const size_t reserve =
      static_cast<size_t>(2 * layout.entry_size + 4 * layout.record_length + 20 * layout.field_count() + 3000);
  cache.Make(platform.memory_budget, reserve, layout.entry_size);
  WriteAt(console, 12, width() / 2 - 14, "Loading " + ctx.database + " index...");
  index_file.OpenReadOnly(platform.drives, ctx.database, kIndexExt, static_cast<size_t>(layout.entry_size), key);
  // Reset first, so that an index that ends at once leaves no position counted as cached.
  cached_entries = 0;
  // The entries come from one read-only mapping of the file, not from a
  // system call each.
  MappedFile entries;
  entries.OpenReadOnly(platform.drives.Resolve(FileSpec(ctx.database, kIndexExt)), static_cast<size_t>(layout.entry_size),
                       kMaxRecords);
  std::string entry(static_cast<size_t>(layout.entry_size), '\0');
  int p = 1;
  for (; p <= kMaxRecords; ++p) {
    const bool cached = cache.Holds(p);
    // Without counting, the first entry the cache cannot hold ends the loop; with it, the rest are
    // still read to find the end.
    if (!cached && !count_records) break;
    entries.Read(p, entry.data());
    Unscramble(entry, static_cast<uint16_t>(p), key);
    if (IsIndexEnd(entry)) break;
    if (cached) {
      cache.Put(p, entry);
      cached_entries = p;
    }
  }
  // p stands on the end entry, or one past kMaxRecords when none was met: an end at p = 6 gives 5
  // records.
  if (count_records) record_count = p - 1;
  data_file.OpenReadOnly(platform.drives, ctx.database, kDataExt, static_cast<size_t>(layout.record_size()), key);
}

std::string PrintSession::IndexEntry(int position) const {
  if (position >= 1 && position <= cached_entries) return std::string(cache.Get(position));
  return index_file.Read(position);
}

std::vector<std::string> PrintSession::RecordValues(int record) const {
  return SplitRecord(layout, data_file.Read(record));
}

}  // namespace kx
