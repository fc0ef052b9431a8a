// Writing records of the loaded database: the slot a new record goes to, the
// storing of the record buffer, and the deletion of a record. Every change is
// closed and reopened onto the disk before the caller asks its next question.
//
// A new record reuses the first deleted index entry at or after the first
// free hint (its position and its data record number), or goes at the end:
// data record number = index position = n + 1. After storing the last data
// record the end markers follow it: index entry n + 1 of E backslashes and
// data record n + 1 of "\" and L blanks.
//
// The data file may hold more records than the index has entries: a fresh
// clone has all its records and an empty index, and an index may have lost
// its last entries. With D data records before the first that ends the data
// ("\", or past the end of the file) and D > n, a new record goes after them
// all, as data record D + 1 with index entry n + 1, so that no record the
// index does not reach is overwritten; nothing is written before it is
// stored.
#ifndef KX_BASE_RECORD_STORE_H_
#define KX_BASE_RECORD_STORE_H_

#include <optional>

#include "base/base_session.h"

namespace kx {

struct RecordSlot {
  int data_record = 0;
  int position = 0;  // index position
  bool reused = false;
  bool after_unindexed = false;  // data record D + 1, past records the index does not reach
};

// Chooses where the next added record goes; none when the index or the data
// file is full (9999 records and no deleted entry), and then nothing is
// written. For a slot at the end of a data file that the index accounts for
// it writes the data-file end marker after it, and the first free hint
// becomes the chosen position.
std::optional<RecordSlot> ChooseSlot(BaseSession& s);

// Stores the record buffer as a new record in the chosen slot.
void StoreNewRecord(BaseSession& s, const RecordSlot& slot);

// Writes the record buffer as data record r and its index entry at position
// p, the end markers when r is the last data record (the data end marker
// only over a record that already ends the data), and puts it all on the
// disk.
void StoreRecord(BaseSession& s, int data_record, int position);

// Marks index entry p deleted, writes its data record as slashes and puts
// both on the disk.
void DeleteRecord(BaseSession& s, int position);

}  // namespace kx

#endif  // KX_BASE_RECORD_STORE_H_
