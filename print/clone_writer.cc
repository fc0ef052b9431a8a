/*
 * Turns a report format and the selected records of the open database into a new database.
 * CloneProblem vets the format; CloneFields relies on that, as it does not check item numbers
 * itself. CloneFields and CloneRecord walk the same items in the same order and must agree on
 * every width, because the records have no separators. CopyCloneRecords writes the records, then
 * FinishClone adds the end mark and has CloneDevice commit the data, index and header together.
 */
#include "print/clone_writer.h"

#include <algorithm>
#include <utility>

#include "common/database/database_name.h"
#include "common/database/end_markers.h"
#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/shell/screen.h"
#include "common/database/text_items.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "print/item_value.h"
#include "print/record_walk.h"
#include "print/report_output.h"

namespace kx {

namespace {

std::string BlanksName(int n) { return ">" + NumberText(n); }


}  // namespace

// Stops at the first item that cannot become a field, in format order, so the message names that
// one even when later items are wrong too.
std::optional<std::string> CloneProblem(const ReportFormat& format, const std::vector<FieldDef>& fields) {
  int count = 0;
  for (const FormatItem& item : format.items) {
    switch (item.kind) {
      case ItemKind::kField:
        if (item.number < 1 || static_cast<size_t>(item.number) > fields.size()) {
          return "Item " + item.stored + " names no field.";
        }
        break;
      case ItemKind::kText:
        if (item.text.empty()) return "Item " + item.stored + " is an empty text: no field can hold it.";
        if (static_cast<int>(item.text.size()) > kMaxFieldLength) {
          return "Item " + item.stored.substr(0, 20) + "... is longer than 65 characters.";
        }
        break;
      case ItemKind::kBlanks:
        if (item.number < 1 || item.number > kMaxFieldLength) {
          return "Item " + BlanksName(item.number) + " is longer than 65 characters.";
        }
        break;
      case ItemKind::kRecordNumber: break;
      // Goes on with the loop, past the count below: an item that declares no field takes none of
      // the 41 places.
      default: continue;
    }
    // Counted before the test, so the 41st field passes and the 42nd is named in the message.
    if (++count > kMaxFields) {
      return "Item " + (item.kind == ItemKind::kField ? fields[static_cast<size_t>(item.number - 1)].name
                                                       : item.stored) +
             " would be field 42: a database holds 41.";
    }
  }
  if (count == 0) return "The format has no item that makes a field.";
  return std::nullopt;
}

std::vector<FieldDef> CloneFields(const ReportFormat& format, const std::vector<FieldDef>& fields,
                                  const std::vector<int>& new_lengths) {
  std::vector<FieldDef> clone;
  for (const FormatItem& item : format.items) {
    switch (item.kind) {
      case ItemKind::kField: {
        const size_t i = static_cast<size_t>(item.number - 1);
        // Item numbers start at 1. The new length belongs to the source field, so a field listed
        // twice gets the same name and length both times.
        clone.push_back(FieldDef{fields[i].name, new_lengths[i]});
        break;
      }
      case ItemKind::kText:
        // The name comes from the stored item, the length from the bare text: "HELLO" in quotes
        // has a name of 7 characters and a length of 5.
        clone.push_back(FieldDef{item.stored.substr(0, kMaxFieldNameLength), static_cast<int>(item.text.size())});
        break;
      case ItemKind::kBlanks: clone.push_back(FieldDef{BlanksName(item.number), item.number}); break;
      case ItemKind::kRecordNumber: clone.push_back(FieldDef{"RCD.", 4}); break;
      default: break;
    }
  }
  return clone;
}

// Numeric example, old length 8 and value 123.45: a new length of 7 gives one blank and the six
// characters, 6 fits exactly, 5 gives five asterisks.
std::string CloneValue(const FieldDef& field, std::string_view value, int new_length) {
  const std::string old = FitToLength(value, field.length);
  if (!IsNumericField(field.name)) return FitToLength(old, new_length);
  if (new_length >= field.length) return FitToLength(RightAligned(old), new_length);
  const std::string digits(TrimBlanks(old));
  // A cut number would read as a different, valid one; asterisks cannot be mistaken for a value.
  if (static_cast<int>(digits.size()) > new_length) return std::string(static_cast<size_t>(new_length), '*');
  return std::string(static_cast<size_t>(new_length) - digits.size(), ' ') + digits;
}

std::string CloneRecord(const ReportFormat& format, const std::vector<FieldDef>& fields,
                        const std::vector<int>& new_lengths, const std::vector<std::string>& values, int position,
                        ReportTotals& totals) {
  std::string record;
  for (const FormatItem& item : format.items) {
    switch (item.kind) {
      case ItemKind::kField: {
        const size_t i = static_cast<size_t>(item.number - 1);
        if (item.number < 1 || i >= fields.size()) break;
        // A record with too few values gives an empty one here, which is still fitted to the new
        // length so that the fields after it keep their place.
        const std::string_view value = i < values.size() ? std::string_view(values[i]) : std::string_view();
        record += CloneValue(fields[i], FieldItemValue(fields, i, value, totals), new_lengths[i]);
        break;
      }
      case ItemKind::kText: record += item.text; break;
      // A negative count turned into size_t would ask for a huge string.
      case ItemKind::kBlanks: record += std::string(static_cast<size_t>(std::max(item.number, 0)), ' '); break;
      case ItemKind::kRecordNumber: {
        std::string text = RecordNumberText(position);
        // Leaves the 4 characters that CloneFields declares for "RCD."; one more would shift the
        // rest of the record.
        text.pop_back();  // the blank after it
        record += text;
        break;
      }
      default: break;
    }
  }
  return record;
}

void CopyCloneRecords(PrintSession& s, const PrintRequest& request, ReportOutput& o) {
  const std::vector<FieldDef>& fields = s.fields();
  BeginRun(s, o);
  WalkSelectedRecords(s, request, o, [&](const std::vector<std::string>& values, int position) {
    // Every record a line of its own, whatever the option "0D" says.
    o.out->Write(CloneRecord(request.format, fields, request.new_lengths, values, position, o.totals));
    o.out->EndRecordLine();
  });
}

void FinishClone(PrintSession& s, const PrintRequest& request, ReportOutput& o) {
  LineOutput& out = *o.out;
  // Set only now: the records end with a CR alone, the end mark with CR LF.
  out.set_line_end("\r\n");
  out.Write(std::string(kCloneEndBackslashes, kEndMark));
  out.EndRecordLine();
  // Without the drive: "A:TOWNS" gives "TOWNS" for the closing message.
  const std::string name = o.clone_files->database().substr(2);
  try {
    // The flush must come before Finish, which commits the data file and lets go of it; bytes
    // still held back would then have nowhere to go. It stands inside the try so that a failed
    // write is also reported as CloneNotMade.
    out.Flush();
    o.clone_files->Finish(CloneFields(request.format, s.fields(), request.new_lengths), request.new_key);
  } catch (const FileError& e) {
    CloseOutput(s, o);
    throw CloneNotMade(e.what());
  }
  CloseOutput(s, o);
  ClearScreen(s.console);
  s.console.Locate(19, 1);
  s.console.Beep();
  s.console.Write(name + ": Database created.");
  WriteAt(s.console, 21, 1, "Remember: The first time you use it");
  WriteAt(s.console, 22, 1, "you must sort it.");
}

CloneDevice::CloneDevice(const Drives& drives, std::string database, std::optional<mode_t> most_open)
    : database_(std::move(database)), options_{.most_open = most_open} {
  // Uses the member, since the parameter has been moved from.
  commit_ = std::make_unique<DatabaseCommit>(drives, database_);
  // The commit owns the file; data_ is valid only while commit_ lives and is cleared before each
  // reset of it.
  data_ = &commit_->Replace(FileSpec(database_, kDataExt), options_);
}

void CloneDevice::Write(std::string_view bytes) {
  // Reached after Close or Finish, when there is no file left to take the bytes.
  if (data_ == nullptr) throw FileError(err::kDeviceIoError);
  data_->Append(bytes);
}

void CloneDevice::Close() {
  // What was not committed is dropped with the commit.
  data_ = nullptr;
  // After a successful Finish commit_ is already empty, so closing then changes nothing on disk.
  commit_.reset();
}

void CloneDevice::Finish(const std::vector<FieldDef>& fields, const ScrambleKey& key) {
  if (!commit_) throw FileError(err::kDeviceIoError);
  std::string empty_index(kCloneEndBackslashes, kEndMark);
  // Scrambled before the CR LF is added, so the line end stays plain.
  Scramble(empty_index, 1, key);
  // The commit's order, recorded as C.CMT: R C.DTA, R C.INX, D C.KEY, R
  // C.HDR last. Until the clone is whole no database of that name is seen
  // as new, and none is left half replaced; smart keys of a database it
  // replaces go with it.
  commit_->Replace(FileSpec(database_, kIndexExt), options_).Append(empty_index + "\r\n");
  commit_->Remove(FileSpec(database_, kKeyExt));
  commit_->Replace(FileSpec(database_, kHeaderExt), options_).Append(FormatHeader(fields, key));
  data_ = nullptr;
  // When this or a step above throws, commit_ is still held, and Close or the destructor drops it.
  commit_->Commit();
  commit_.reset();
}

}  // namespace kx
