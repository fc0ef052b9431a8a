// Writing records of the loaded database: the slot a new record goes to, the
// storing of the record buffer, and the deletion of a record. Every change is
// closed and reopened onto the disk before the caller asks its next question.
//
// A new record reuses the first deleted index entry at or after the first
// free hint (its position and its data record number), or goes at the end:
// data record number = index position = n + 1. After storing the last data
// record the end markers follow it: index entry n + 1 of E backslashes and
// data record n + 1 of "\" and L blanks.
#ifndef KX_BASE_RECORD_STORE_H_
#define KX_BASE_RECORD_STORE_H_

#include <optional>

#include "base/base_session.h"

namespace kx {

struct RecordSlot {
  int data_record = 0;
  int position = 0;  // index position
  bool reused = false;
};

// Chooses where the next added record goes; none when the index is full
// (9999 records and no deleted entry), and then nothing is written. For a
// slot at the end it writes the data-file end marker after it. The first
// free hint becomes the chosen position.
std::optional<RecordSlot> ChooseSlot(BaseSession& s);

// Writes the record buffer as data record r and its index entry at position
// p, the end markers when r is the last data record, and puts it all on the
// disk.
void StoreRecord(BaseSession& s, int data_record, int position);

// Marks index entry p deleted, writes its data record as slashes and puts
// both on the disk.
void DeleteRecord(BaseSession& s, int position);

}  // namespace kx

#endif  // KX_BASE_RECORD_STORE_H_
