/*
 * Turns the records a reader yields into a new data file and a new index, then swaps both in with
 * one commit. RunImport picks the character set, builds the reader and calls ImportDatabase, which
 * copies over what is kept, streams new records to the data file in pieces and holds the index in
 * memory until the end. Numbers that are settled late are patched in before the end markers are
 * written. Every early return comes before the commit. The outcome travels in an ImportResult,
 * which ImportReportLines turns into text.
 */
#include "import/database_import.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "common/database/database_commit.h"
#include "common/database/database_name.h"
#include "common/database/end_markers.h"
#include "common/database/open_database.h"
#include "common/database/numeric_value.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/files/random_file.h"

namespace kx {

namespace {

// Records are gathered and written in pieces of about this size.
constexpr size_t kPieceBytes = 1 << 18;
// Problems listed one a line; the rest are counted.
constexpr size_t kProblemsListed = 10;
// The report's lists are wrapped to this width.
constexpr size_t kReportWidth = 79;

// A database's index entries before its end marker, as stored.
struct KeptIndex {
  std::string entries;
  int count = 0;  // entries, deleted ones too
  int live = 0;   // entries of records
};

// Returns the entries in their stored, scrambled form; only a copy of each is unscrambled, to find
// the end marker and the deleted ones. They can go into the new index as they are because they
// keep their positions. A missing index gives an empty result, and without an end marker all whole
// entries read are kept.
KeptIndex ReadKeptIndex(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key) {
  KeptIndex kept;
  const std::string name = FileSpec(db, kIndexExt);
  if (!drives.Exists(name)) return kept;
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  RandomFile index;
  index.OpenReadOnly(drives.Resolve(name), entry_size);
  // One entry past the limit is allowed for, so that the end marker of a full index is still read.
  const int64_t whole = std::min<int64_t>(static_cast<int64_t>(index.SizeBytes() / entry_size), kMaxRecords + 1);
  std::string stored(static_cast<size_t>(whole) * entry_size, '\0');
  if (whole > 0) index.ReadRecords(1, whole, stored.data());
  std::string entry;
  for (int p = 1; p <= whole; ++p) {
    entry.assign(stored, static_cast<size_t>(p - 1) * entry_size, entry_size);
    Unscramble(entry, static_cast<uint16_t>(p), key);
    if (IsIndexEnd(entry)) break;
    // Deleted entries count here because they still take up a position; only `live` leaves them
    // out.
    kept.count = p;
    if (!IsDeletedEntry(entry)) ++kept.live;
  }
  kept.entries = stored.substr(0, static_cast<size_t>(kept.count) * entry_size);
  return kept;
}

// Appends the database's data records before its end marker to `data`, as
// they are stored; returns the number the first new record takes.
int KeepDataRecords(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key,
                    NewFile& data) {
  // With three records before the marker, the loop stops at the fourth with `next` at 4, which is
  // both the number returned and one more than the records copied. A missing data file gives 1, as
  // an empty one does.
  const std::string name = FileSpec(db, kDataExt);
  if (!drives.Exists(name)) return 1;
  const size_t record_size = static_cast<size_t>(layout.record_size());
  RandomFile old;
  old.OpenReadOnly(drives.Resolve(name), record_size);
  // Whole records only: a piece of one at the end is no record.
  const int64_t whole = std::min<int64_t>(static_cast<int64_t>(old.SizeBytes() / record_size), kMaxRecords + 1);
  // At least one record is read at a time, even if a record were larger than a piece; a batch of 0
  // would never advance the loop.
  const int64_t batch = std::max<int64_t>(1, static_cast<int64_t>(kPieceBytes / record_size));
  std::string piece;
  int64_t next = 1;
  while (next <= whole) {
    const int64_t count = std::min(batch, whole - next + 1);
    piece.resize(static_cast<size_t>(count) * record_size);
    old.ReadRecords(next, count, piece.data());
    int64_t keep = count;
    for (int64_t i = 0; i < count; ++i) {
      // The end marker begins with "\": only the first byte is needed.
      char first = piece[static_cast<size_t>(i) * record_size];
      // The record's own number goes into the unscrambling, so it has to be counted over the whole
      // file and not within the piece. `first` is a copy, which leaves the piece as stored for the
      // append below.
      Unscramble(&first, 1, static_cast<uint16_t>(next + i), key);
      if (first == kEndMark) {
        keep = i;
        break;
      }
    }
    if (keep > 0) data.Append(std::string_view(piece).substr(0, static_cast<size_t>(keep) * record_size));
    next += keep;
    if (keep < count) break;
  }
  return static_cast<int>(next);
}

// " 1 record", " 12 records".
std::string Records(int count) { return NumberText(count) + (count == 1 ? " record" : " records"); }

// Starts with "; " because it is joined to the end of a sentence that gives the reason.
std::string Unchanged(std::string_view db) { return "; nothing was imported, " + std::string(db) + " is unchanged."; }

// "PREFIX: A, B, C" in lines of at most the report's width, the later ones
// indented.
void AppendList(std::vector<std::string>& lines, const std::string& prefix, const std::vector<std::string>& items) {
  std::string line = prefix;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    // The comma is already part of the item, so it counts towards the width. The first item stays
    // beside the prefix however long it is, and a later item wider than a line gets one to itself.
    if (i > 0 && line.size() + 1 + item.size() > kReportWidth) {
      lines.push_back(line);
      line = "  " + item;
    } else {
      line += " " + item;
    }
  }
  lines.push_back(line);
}

void AppendCount(std::vector<std::string>& lines, const std::string& what, const ChangeCount& c) {
  if (c.count == 0) return;
  std::string line = what + NumberText(c.count) + ", the first on line" + NumberText(c.first_line);
  if (!c.first_field.empty()) line += " (" + c.first_field + ")";
  lines.push_back(line);
}

}  // namespace

ImportStatus ReplaceDataAndIndex(DatabaseCommit& commit, int* error_number) {
  try {
    commit.Commit();
  } catch (const CommitLeftToNextOpen& e) {
    *error_number = e.number();
    // Kept apart from kFailed because the report for that status says the database is unchanged,
    // which would be untrue once the commit is recorded.
    return ImportStatus::kFinishedAtNextOpen;
  } catch (const FileError& e) {
    *error_number = e.number();
    return ImportStatus::kFailed;
  }
  return ImportStatus::kImported;
}

int CountLiveRecords(const Drives& drives, std::string_view db, const Layout& layout, const ScrambleKey& key) {
  // Uses the same scan as an import that adds, so this count agrees with the kept_records such an
  // import reports.
  return ReadKeptIndex(drives, db, layout, key).live;
}

ImportResult ImportDatabase(const Drives& drives, std::string_view db, const Layout& layout,
                            const ScrambleKey& key, RecordReader& reader, ImportMode mode) {
  ImportResult result;
  const size_t record_size = static_cast<size_t>(layout.record_size());
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  // A database that can only be read is left as it is.
  if (!DatabaseWritable(drives, db)) {
    result.status = ImportStatus::kReadOnly;
    return result;
  }
  try {
    // Both new files are written beside the database's own and put in
    // place by one commit, recorded as DB.CMT: R DB.DTA, R DB.INX.
    DatabaseCommit commit(drives, std::string(db));
    NewFile& data = commit.Replace(FileSpec(db, kDataExt));
    NewFile& index = commit.Replace(FileSpec(db, kIndexExt));
    // Added, the new records come after those the database holds.
    KeptIndex kept;
    int first_number = 1;
    if (mode == ImportMode::kAdd) {
      kept = ReadKeptIndex(drives, db, layout, key);
      // Has to run before the first new record is appended: the data file is filled in order, and
      // the returned number fixes where the new records start.
      first_number = KeepDataRecords(drives, db, layout, key, data);
      result.kept_records = kept.live;
    }
    // Data numbers and index positions are counted separately, as the two files may hold different
    // numbers of items. With 5 data records and 4 index entries, the first new record is data
    // record 6 at index position 5.
    const int first_position = kept.count + 1;

    // The new records scrambled on their way to the new data file; plain,
    // those that hold a number settled at the end.
    std::unordered_map<int, std::string> waiting;
    std::string pending;
    // Together with `pending` this tells where a new record is now: the first `written` of them
    // are in the file, the rest in memory.
    int64_t written = 0;  // new records in the new data file already
    std::string entries;
    std::string record;
    std::string entry(entry_size, ' ');
    int k = 0;
    ReadOutcome outcome;
    while ((outcome = reader.Next(&record)) == ReadOutcome::kRecord) {
      // Past the limit the input is only read on, for its problems.
      if (++k > kMaxRecords) continue;
      const int number = first_number + k - 1;
      // The copy and the index entry below both need the plain text, so they come before Scramble
      // changes `record` in place.
      if (reader.last_record_waits()) waiting[k] = record;
      WriteIndexEntry(layout, record.data(), number, entry.data());
      // Entries stay plain until the whole input is read, since settling a number may change one
      // of them.
      entries += entry;
      Scramble(record, static_cast<uint16_t>(number), key);
      pending += record;
      if (pending.size() >= kPieceBytes) {
        data.Append(pending);
        written += static_cast<int64_t>(pending.size() / record_size);
        pending.clear();
      }
    }
    // Counts records past the limit too, although none of those were stored.
    result.records = k;
    result.columns_left_out = reader.columns_left_out();
    result.fields_not_named = reader.fields_not_named();
    // Leaving before the commit drops both new files: the database stays
    // as it was.
    if (outcome == ReadOutcome::kNoColumns) {
      result.status = ImportStatus::kNoColumns;
      return result;
    }
    // The lookup hands out the plain copy for changes in place, or null for a record that is not
    // waiting, which includes those past the limit. Problems and changes are fetched only
    // afterwards, so whatever settling adds to them is included.
    const std::vector<int> settled = reader.SettleNumbers([&](int r) -> char* {
      auto it = waiting.find(r);
      return it == waiting.end() ? nullptr : it->second.data();
    });
    result.problems = reader.problems();
    if (k > kMaxRecords) result.problems.push_back({0, "holds more than " + std::to_string(kMaxRecords) + " records"});
    result.changes = reader.changes();
    if (!result.problems.empty()) {
      result.status = ImportStatus::kProblems;
      return result;
    }
    // The larger of the two starts decides, because neither file may pass the limit. With 9,998
    // records kept and 3 new ones, the start is 9,999 and the last would be 10,001, so the import
    // is refused with room for 1.
    const int last = std::max(first_number, first_position) + k - 1;
    if (last > kMaxRecords) {
      result.status = ImportStatus::kNoRoom;
      // Old files without an end marker within the limit can put the start at 10,001, which would
      // make the room negative without the lower bound of 0.
      result.room = std::max(0, kMaxRecords - std::max(first_number, first_position) + 1);
      return result;
    }

    // The records whose numbers were settled at the end, and their entries,
    // once more.
    for (int r : settled) {
      const size_t at = static_cast<size_t>(r - 1) * record_size;
      const int number = first_number + r - 1;
      // Each settled number must be a key of `waiting`, which holds the record with its number now
      // filled in.
      std::string stored = waiting[r];
      WriteIndexEntry(layout, stored.data(), number, entries.data() + static_cast<size_t>(r - 1) * entry_size);
      Scramble(stored, static_cast<uint16_t>(number), key);
      if (r - 1 < written) {
        // The offset counts from the start of the file, kept records included, hence `number` and
        // not `r`.
        data.WriteAt(static_cast<uint64_t>(number - 1) * record_size, stored);
      } else {
        // `at` counts from the first new record, so what has been written is taken off: with 2
        // written, record 3 is at offset 0 of `pending`.
        pending.replace(at - static_cast<size_t>(written) * record_size, record_size, stored);
      }
    }

    std::string data_end = DataEndMarker(layout);
    // The marker is scrambled as the record after the last: two records from number 1 put it at 3.
    Scramble(data_end, static_cast<uint16_t>(first_number + k), key);
    pending += data_end;
    // Waits until the settled records are patched, since those still in `pending` are changed
    // there.
    data.Append(pending);
    std::string new_index = std::move(kept.entries);
    for (int i = 0; i < k; ++i) {
      entry.assign(entries, static_cast<size_t>(i) * entry_size, entry_size);
      // The key goes with the position in the index, while the data record's number is inside the
      // entry; the two can differ when records are added.
      Scramble(entry, static_cast<uint16_t>(first_position + i), key);
      new_index += entry;
    }
    std::string index_end = ImportIndexEndMarker(entry_size);
    Scramble(index_end, static_cast<uint16_t>(first_position + k), key);
    new_index += index_end;
    index.Append(new_index);

    result.status = ReplaceDataAndIndex(commit, &result.error_number);
  } catch (const FileError& e) {
    result.status = ImportStatus::kFailed;
    result.error_number = e.number();
  }
  return result;
}

ImportResult RunImport(const Drives& drives, const OpenedDatabase& database, const ImportRequest& request) {
  TextCharset charset;
  {
    // The file is opened once to detect its character set and again below, so that the reader
    // starts from the first line. Both happen outside ImportDatabase's try block, so a FileError
    // here reaches the caller.
    FileLineSource look(request.path);
    charset = DetectInputCharset(look);
  }
  FileLineSource file(request.path);
  RecordReader reader(file, request.format, database.layout, charset);
  return ImportDatabase(drives, database.db, database.layout, database.key, reader, request.mode);
}

std::vector<std::string> ImportChangeLines(const ImportResult& result) {
  std::vector<std::string> lines;
  const ImportChanges& c = result.changes;
  if (c.heading_rows > 0) {
    lines.push_back("Heading rows skipped (the field names and their ruler):" + NumberText(c.heading_rows));
  }
  if (!result.columns_left_out.empty()) {
    // The check for an empty list matters, as AppendList would still put out the prefix alone.
    AppendList(lines, "Columns left out (no field has their name):", result.columns_left_out);
  }
  if (!result.fields_not_named.empty()) {
    AppendList(lines, "Fields no column names (left blank):", result.fields_not_named);
  }
  AppendCount(lines, "Values cut to fit their field:", c.cut);
  AppendCount(lines, "Numbers rounded to fit their field:", c.rounded);
  AppendCount(lines, "Line breaks inside values, each made one blank:", c.line_breaks);
  AppendCount(lines, "Values past the last field or column, left out:", c.extra);
  AppendCount(lines, "First characters \"/\" or \"\\\" stored as \"@\":", c.mended);
  if (c.replaced.count > 0) {
    // Not left to AppendCount, because the note on the code page stands between the count and the
    // line number.
    lines.push_back("Characters replaced:" + NumberText(c.replaced.count) +
                    " (not in code page 437), the first on line" + NumberText(c.replaced.first_line));
  }
  return lines;
}

std::vector<std::string> ImportReportLines(const ImportResult& result, std::string_view input_file,
                                           std::string_view db, const Layout& layout, ImportMode mode) {
  const std::string input(input_file);
  const std::string database(db);
  std::vector<std::string> lines;
  // Only kImported goes on to the report below; every other status returns from its own case.
  switch (result.status) {
    case ImportStatus::kImported:
      break;
    case ImportStatus::kProblems: {
      const std::vector<ImportProblem>& problems = result.problems;
      for (size_t i = 0; i < problems.size() && i < kProblemsListed; ++i) {
        const ImportProblem& p = problems[i];
        lines.push_back(p.line == 0 ? input + " " + p.text
                                    : "Line " + std::to_string(p.line) + " of " + input + ": " + p.text);
      }
      if (problems.size() > kProblemsListed) {
        const size_t rest = problems.size() - kProblemsListed;
        lines.push_back(std::to_string(rest) + (rest == 1 ? " more problem" : " more problems"));
      }
      // Needs at least one line to add to, which holds because ImportDatabase sets kProblems only
      // when the list is not empty. With 12 problems it is the line "2 more problems" that gets
      // the ending.
      lines.back() += Unchanged(db);
      return lines;
    }
    case ImportStatus::kNoColumns: {
      lines.push_back("No column of " + input + " names a field of " + database + Unchanged(db));
      std::vector<std::string> names;
      for (const FieldDef& f : layout.fields) names.push_back(f.name);
      AppendList(lines, "The fields of " + database + ":", names);
      return lines;
    }
    case ImportStatus::kNoRoom:
      lines.push_back(database + " has room for" + NumberText(result.room) +
                      (result.room == 1 ? " more record" : " more records") + " (" + std::to_string(kMaxRecords) +
                      " in all), " + input + " holds" + NumberText(result.records) + Unchanged(db));
      return lines;
    case ImportStatus::kFailed:
      lines.push_back(std::string(FileErrorMessage(result.error_number)) + Unchanged(db));
      return lines;
    case ImportStatus::kReadOnly:
      lines.push_back(ReadOnlyMessage(db) + Unchanged(db));
      return lines;
    case ImportStatus::kFinishedAtNextOpen:
      lines.push_back(std::string(FileErrorMessage(result.error_number)) + "; the import into " + std::string(db) +
                      " is finished when it is next opened.");
      return lines;
  }
  lines.push_back("");
  lines.push_back("File " + input);
  lines.push_back("successfully imported into ");
  lines.push_back("database " + database);
  lines.push_back("");
  lines.push_back("Records imported:" + NumberText(result.records));
  if (mode == ImportMode::kAdd) {
    // With 3 records kept and 2 imported this reads "Added after the 3 records there", then "holds
    // 5 records". Deleted entries are in neither figure.
    lines.push_back("Added after the" + Records(result.kept_records) + " there: " + database + " holds" +
                    Records(result.kept_records + result.records) + ".");
  }
  // Never in silence: the user checks the records these lines name.
  for (std::string& line : ImportChangeLines(result)) lines.push_back(std::move(line));
  lines.push_back("");
  return lines;
}

}  // namespace kx
