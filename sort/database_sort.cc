#include "sort/database_sort.h"

#include <algorithm>
#include <stdexcept>

#include "common/database/database_commit.h"
#include "common/database/database_name.h"
#include "common/database/end_markers.h"
#include "common/database/scrambler.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "sort/index_writer.h"
#include "sort/key_store.h"
#include "sort/shell_sort.h"

namespace kx {

namespace {

constexpr char kWorkFileName[] = ":SORTWORK.$$$";

}  // namespace

SortKeyLookup LookUpSortKey(const Layout& layout, std::string_view answer) {
  SortKeyLookup lookup;
  lookup.parsed = ParseSortFieldAnswer(answer);
  if (!lookup.parsed.valid) {
    lookup.bad_form = true;
    return lookup;
  }
  lookup.field = FindField(layout.fields, lookup.parsed.name);
  return lookup;
}

bool SortWorkArea::Open(const Drives& drives, char drive, int key_length) {
  const std::string name = std::string(1, drive) + kWorkFileName;
  // One work file at a time: one made on another drive in an earlier pass
  // goes before the new one is made (removed while still held).
  if (!name_.empty() && name_ != name) {
    try {
      drives.Remove(name_);
    } catch (const FileError&) {
      Close();
      throw;
    }
  }
  Close();
  const std::filesystem::path path = drives.Resolve(name);
  if (!file_.Open(path, static_cast<size_t>(key_length))) return false;
  name_ = name;
  return true;
}

void SortWorkArea::Remove(const Drives& drives) {
  if (!name_.empty()) {
    try {
      drives.Remove(name_);
    } catch (const FileError&) {
      // A drive that went away takes its work file with it.
    }
  }
  Close();
}

void SortWorkArea::Close() {
  file_.Close();
  name_.clear();
}

void WriteSortIndex(const Drives& drives, std::string_view db, std::string_view index) {
  // A commit of one step, R DB.INX: a single rename, which needs no record.
  DatabaseCommit commit(drives, std::string(db));
  commit.Replace(FileSpec(db, kIndexExt)).Append(index);
  commit.Commit();
}

SortOutcome SortDatabase(Platform& platform, const OpenedDatabase& database, const SortRequest& request,
                         SortWorkArea& work, SortSteps& steps) {
  const Layout& layout = database.layout;
  const ScrambleKey& scramble_key = database.key;
  SortOutcome outcome;
  if (request.keys.size() > static_cast<size_t>(kMaxSortFields)) {
    throw std::invalid_argument("a sort takes at most ten keys");
  }
  std::vector<SortField> fields;
  for (size_t i = 0; i < request.keys.size(); ++i) {
    const SortKeyLookup found = LookUpSortKey(layout, request.keys[i].answer);
    if (found.field < 0) {
      outcome.end = SortEnd::kUnknownKey;
      outcome.key = static_cast<int>(i);
      return outcome;
    }
    fields.push_back(MakeSortField(layout, found.field, found.parsed, !request.keys[i].descending));
  }
  const int key_length = KeyLength(fields);

  MappedFile data;
  try {
    if (!work.Open(platform.drives, request.work_drive, key_length)) {
      outcome.end = SortEnd::kWorkAreaInUse;
      outcome.work_file = std::string(1, request.work_drive) + kWorkFileName;
      return outcome;
    }
    outcome.work_file = work.name();
    if (fields.empty()) {
      outcome.end = SortEnd::kNoKeys;
      return outcome;
    }

    const StorePlan plan = PlanKeyStore(platform.memory_budget, key_length);
    data.OpenReadOnly(platform.drives.Resolve(FileSpec(database.db, kDataExt)), static_cast<size_t>(layout.record_size()),
                      kMaxRecords);
    KeyStore store(plan, work.file(), /*mask_work_file=*/scramble_key.active);

    steps.Extracting(plan.capacity());
    const size_t record_size = static_cast<size_t>(layout.record_size());
    std::vector<char> record(record_size);
    std::vector<char> key(static_cast<size_t>(key_length));
    const size_t entry_size = static_cast<size_t>(layout.entry_size);
    std::string entries;
    entries.reserve(std::min<size_t>(static_cast<size_t>(data.mapped_records()), kMaxRecords) * entry_size);
    int n = -1;
    for (int r = 1; r <= kMaxRecords; ++r) {
      // The end of the file ends the data too: a newly defined database has
      // an empty data file, and a damaged one may have lost its end marker.
      if (r > data.mapped_records()) {
        n = r - 1;
        break;
      }
      const char* plain = PlainRecord(data, r, scramble_key, record.data());
      if (plain[0] == kEndMark) {
        n = r - 1;
        break;
      }
      if (r == kMaxRecords) break;
      BuildKey(std::string_view(plain, record_size - 1), fields, r, key.data());
      store.Store(r, key.data());
      // Its index entry is made while the record is at hand.
      entries.resize(static_cast<size_t>(r) * entry_size);
      WriteIndexEntry(layout, plain, r, entries.data() + static_cast<size_t>(r - 1) * entry_size);
    }
    if (n < 0) {
      // The old index stays as it is.
      data.Close();
      outcome.end = SortEnd::kTooManyRecords;
      return outcome;
    }
    outcome.records = n;
    steps.Extracted(n);

    steps.Sorting(n, plan.capacity());
    ShellSort(store, n, [&](int level) { steps.Level(level); });
    steps.Sorted();

    steps.BuildingIndex(plan.capacity());
    const std::string index =
        BuildSortedIndex(store, n, entries, layout, scramble_key, [&](int slot) { steps.IndexBatch(slot, n); });
    WriteSortIndex(platform.drives, database.db, index);
  } catch (const FileError&) {
    data.Close();
    work.Remove(platform.drives);
    throw;
  }
  // The index is written, so a work file that cannot be removed is no
  // failure of the sort; the caller tells that it is still on the drive.
  data.Close();
  try {
    platform.drives.Remove(work.name());
  } catch (const FileError& error) {
    outcome.left = error.what();
  }
  work.Close();
  outcome.end = SortEnd::kSorted;
  return outcome;
}

}  // namespace kx
