// The sort of one database, as the dialogue and a job from the command line
// both carry it out. Each key is an answer to "SORT FIELD #": the beginning
// of a field name (the first field whose name begins with it, case
// counting), or NAME,START,WIDTH for WIDTH characters of the field from its
// character START; each ascending or descending. One key per record is built
// into the key store (memory, then the work file SORTWORK.$$$ on the work
// drive), the keys are sorted, and the new index is written beside the old
// one and moved over it only when complete: a run that fails part way leaves
// the old index. The data file is only read.
//
// What the run is doing is told to the caller's SortSteps: the dialogue
// draws its screens from them, a job its progress line.
#ifndef KX_SORT_DATABASE_SORT_H_
#define KX_SORT_DATABASE_SORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "common/database/open_database.h"
#include "platform/files/drives.h"
#include "platform/files/mapped_file.h"
#include "platform/platform.h"
#include "sort/sort_field.h"
#include "sort/sort_key.h"

namespace kx {

struct SortKeyAnswer {
  std::string answer;  // as typed at "SORT FIELD #": "NAME", "NA", "ZIP,1,3"
  bool descending = false;
};

// The sort asked for.
struct SortRequest {
  // At most ten, in the order of their importance. None: the run only makes
  // the work area ready (the dialogue then asks for the keys again).
  std::vector<SortKeyAnswer> keys;
  char work_drive = 'A';  // the drive of the work file
};

// Where an answer leads: the index of the field it names, or -1 when it
// names none; `bad_form` when it is a refused substring form (an offset
// outside 0 to 65, a width outside 1 to 65, or no second comma).
struct SortKeyLookup {
  int field = -1;
  bool bad_form = false;
  SortFieldAnswer parsed;
};
SortKeyLookup LookUpSortKey(const Layout& layout, std::string_view answer);

// The work file of a sort run: SORTWORK.$$$ on the work drive, a temporary
// file of the run (platform/files/temp_file.h): noted before it is made, held while
// it is open (another run's live work file is "in use"), removed by the run
// and by the run's clean-up on a signal.
class SortWorkArea {
 public:
  SortWorkArea() = default;
  ~SortWorkArea() { Close(); }
  SortWorkArea(const SortWorkArea&) = delete;
  SortWorkArea& operator=(const SortWorkArea&) = delete;

  // Makes the work file on `drive` for keys of `key_length` bytes; one this
  // area made on another drive is removed first. False when another run
  // holds that drive's work file. Throws FileError.
  bool Open(const Drives& drives, char drive, int key_length);
  // Removes the work file, if there is one; a drive that went away takes it
  // with it.
  void Remove(const Drives& drives);
  // Lets go of the work file and leaves it on the drive, for the next run
  // that sorts there to take over.
  void Close();

  bool is_open() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // "A:SORTWORK.$$$"
  MappedFile& file() { return file_; }

 private:
  MappedFile file_;
  std::string name_;
};

// What the run is doing, for the caller to show.
class SortSteps {
 public:
  virtual ~SortSteps() = default;
  // Keys are taken from the records; `capacity` keys fit in memory.
  virtual void Extracting(int capacity) {}
  // The data holds `records` records: the keys are all taken.
  virtual void Extracted(int records) {}
  virtual void Sorting(int records, int capacity) {}
  // A pass of the sort begins; passes count down to 1.
  virtual void Level(int level) {}
  virtual void Sorted() {}
  virtual void BuildingIndex(int capacity) {}
  // The index has got to slot `slot` of `records` (records + 2 at the end).
  virtual void IndexBatch(int slot, int records) {}
};

enum class SortEnd {
  kSorted,          // the new index is in place
  kNoKeys,          // the request named no key: the work area is ready
  kUnknownKey,      // `key` names no field (or is a refused substring form)
  kWorkAreaInUse,   // another run holds the work drive's work file
  kTooManyRecords,  // more than 9,998 records; the work file is still there
};

struct SortOutcome {
  SortEnd end = SortEnd::kSorted;
  int records = 0;         // kSorted: the records sorted
  int key = -1;            // kUnknownKey: the index of the key in the request
  std::string work_file;   // "A:SORTWORK.$$$"
  std::string left;        // kSorted: why the work file could not be removed
};

// Sorts the database opened as a writer (its layout and key) as asked.
// Nothing is written before every key is found. The work file is removed at
// the end of the run, and when a file error ends it (thrown on as a
// FileError, the old index untouched); after kTooManyRecords it is left open
// in `work` for the caller to remove. Uses the platform's drives and free
// memory.
SortOutcome SortDatabase(Platform& platform, const OpenedDatabase& database, const SortRequest& request,
                         SortWorkArea& work, SortSteps& steps);

// The one write of a sort: its new index in the place of the old, written
// beside it and moved over it only when complete.
void WriteSortIndex(const Drives& drives, std::string_view db, std::string_view index);

}  // namespace kx

#endif  // KX_SORT_DATABASE_SORT_H_
