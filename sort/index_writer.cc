/*
 * Turns sorted keys into the bytes of a new index. The record number in each key picks that
 * record's plain entry, which is copied out in slot order and scrambled for the place it lands in.
 * One overload first makes the entries from the data file and hands them to the other, which does
 * the walk.
 */
#include "sort/index_writer.h"

#include <vector>

#include "common/database/end_markers.h"
#include "sort/sort_key.h"

namespace kx {

// The result may point into `buffer`, so the next call with the same buffer overwrites it: use one
// record before asking for another.
const char* PlainRecord(const MappedFile& data, int r, const ScrambleKey& key, char* buffer) {
  // A record of a database that is not protected is read where it lies:
  // copying every record was most of the sort's own work.
  if (!key.active) {
    if (const char* in_place = data.RecordAt(r)) return in_place;
  }
  data.Read(r, buffer);
  Unscramble(buffer, data.record_size(), static_cast<uint16_t>(r), key);
  return buffer;
}

std::string BuildSortedIndex(const KeyStore& store, int n, const MappedFile& data, const Layout& layout,
                             const ScrambleKey& key, const std::function<void(int slot)>& on_batch) {
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  std::string entries(static_cast<size_t>(n) * entry_size, ' ');
  std::vector<char> record(data.record_size());
  for (int r = 1; r <= n; ++r) {
    WriteIndexEntry(layout, PlainRecord(data, r, key, record.data()), r,
                    entries.data() + static_cast<size_t>(r - 1) * entry_size);
  }
  return BuildSortedIndex(store, n, entries, layout, key, on_batch);
}

std::string BuildSortedIndex(const KeyStore& store, int n, std::string_view plain_entries, const Layout& layout,
                             const ScrambleKey& key, const std::function<void(int slot)>& on_batch) {
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  const int key_length = store.key_length();
  std::string index;
  index.reserve(static_cast<size_t>(n + 1) * entry_size);
  std::vector<char> slot_key(static_cast<size_t>(key_length));
  const std::vector<char> empty_key(static_cast<size_t>(key_length), ' ');
  bool empty_key_met = false;
  std::string entry(entry_size, ' ');
  int written = 0, batch = 0;

  // Runs to n inclusive: n record keys and the empty key fill n + 1 slots.
  for (int s = 0; s <= n; ++s) {
    store.Fetch(s, slot_key.data());
    // The first key of all blanks met is the empty key; a second one can
    // only be record 8224's own.
    if (slot_key == empty_key && !empty_key_met) {
      empty_key_met = true;
      continue;
    }
    const int r = KeyRecordNumber(slot_key.data(), key_length);
    // Drops a second blank key when n is below 8224, and keeps the substr below inside the
    // entries.
    if (r < 1 || r > n) continue;
    entry.assign(plain_entries.substr(static_cast<size_t>(r - 1) * entry_size, entry_size));
    ++written;
    // The place in the index counts here, not r: if the first key names record 2, its entry is
    // scrambled as 1.
    Scramble(entry, static_cast<uint16_t>(written), key);
    index += entry;
    if (++batch == kIndexBatch) {
      if (on_batch) on_batch(s);
      batch = 0;
    }
  }
  // With the empty key in slot 0, 45 records report slots 20, 40 and then 47.
  if (batch > 0 && on_batch) on_batch(n + 2);

  std::string end_marker = SortIndexEndMarker(entry_size);
  Scramble(end_marker, static_cast<uint16_t>(written + 1), key);
  index += end_marker;
  return index;
}

}  // namespace kx
