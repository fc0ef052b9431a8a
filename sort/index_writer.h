// The new index of a sorted database, made from the sorted key store: for
// every slot from 0 to N that holds the key of a record extracted in this
// run, that record's entry of NAME.INX:
//   the first two characters of every field (a one-character field gives its
//   character and a blank), then the data record number as four digits;
// and after the N entries the end marker, "\\\" and blanks. In a protected
// database every record, the end marker too, is scrambled with its index
// position.
//
// The empty key of slot 0 (all blanks) belongs to no record, although its
// last two bytes read as record 8224. Only record 8224's key can equal it,
// when that record's sort parts are all blank; of two such equal keys one is
// the empty key and the other the record's, so the first key of all blanks
// met yields nothing and a second one yields record 8224.
#ifndef KX_SORT_INDEX_WRITER_H_
#define KX_SORT_INDEX_WRITER_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/database/field_layout.h"
#include "common/database/scrambler.h"
#include "platform/files/mapped_file.h"
#include "sort/key_store.h"

namespace kx {

// Data record `r` unscrambled: where it lies in the mapping for a database
// that is not protected, else in `buffer` (the record size).
const char* PlainRecord(const MappedFile& data, int r, const ScrambleKey& key, char* buffer);

// Entries are gathered in batches of this many; the caller shows progress
// once per batch.
inline constexpr int kIndexBatch = 20;

// The bytes of the whole new index file, from the plain index entries of
// records 1 to N (entry r at (r - 1) * E), as the sort builds them while it
// reads the records: one pass over the data, in its order. `on_batch` is told
// the slot being visited each time a batch is complete, and N + 2 for a
// last, shorter batch.
std::string BuildSortedIndex(const KeyStore& store, int n, std::string_view plain_entries, const Layout& layout,
                             const ScrambleKey& key, const std::function<void(int slot)>& on_batch);
// The same with the entries made from the records of `data`.
std::string BuildSortedIndex(const KeyStore& store, int n, const MappedFile& data, const Layout& layout,
                             const ScrambleKey& key, const std::function<void(int slot)>& on_batch);

}  // namespace kx

#endif  // KX_SORT_INDEX_WRITER_H_
