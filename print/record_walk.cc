#include "print/record_walk.h"

#include <cstdint>

#include "common/database/database_name.h"
#include "common/shell/screen.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/files/mapped_file.h"

namespace kx {

namespace {

// The row of the run's screen that tells how to stop it.
constexpr int kEscapeHintRow = 22;

// The records of a run, each read once in index order. The data file and
// the index entries beyond the cache are read through read-only mappings,
// so that a record costs no system call; where a file cannot be mapped the
// session's own reads serve. Only the fields the run looks at are taken
// out of a record, into strings kept from record to record.
class RecordSource {
 public:
  RecordSource(PrintSession& s, const PrintRequest& request)
      : s_(s),
        record_(static_cast<size_t>(s.layout.record_size()), '\0'),
        values_(s.layout.fields.size()),
        used_(FieldsUsed(request, s.layout.fields.size())) {
    try {
      data_.OpenReadOnly(s.platform.drives.Resolve(FileSpec(s.ctx.database, kDataExt)), record_.size(), kMaxRecords + 1);
      index_.OpenReadOnly(s.platform.drives.Resolve(FileSpec(s.ctx.database, kIndexExt)),
                          static_cast<size_t>(s.layout.entry_size), kMaxRecords + 1);
      mapped_ = true;
    } catch (const FileError&) {
      mapped_ = false;
    }
  }

  std::string Entry(int position) {
    if (!mapped_ || position <= s_.cached_entries) return s_.IndexEntry(position);
    std::string entry(static_cast<size_t>(s_.layout.entry_size), '\0');
    index_.Read(position, entry.data());
    Unscramble(entry, static_cast<uint16_t>(position), s_.key);
    return entry;
  }

  // The field values of data record r, valid until the next call; a field
  // the run does not look at is left empty.
  const std::vector<std::string>& Values(int record) {
    if (!mapped_) {
      values_ = s_.RecordValues(record);
      return values_;
    }
    if (record < 1) throw FileError(err::kBadRecordNumber);
    data_.Read(record, record_.data());
    Unscramble(record_, static_cast<uint16_t>(record), s_.key);
    const Layout& layout = s_.layout;
    for (size_t i = 0; i < values_.size(); ++i) {
      if (!used_[i]) continue;
      values_[i].assign(record_, static_cast<size_t>(layout.starts[i]), static_cast<size_t>(layout.fields[i].length));
    }
    return values_;
  }

 private:
  // The fields the format, the criteria and the subtotals name; every
  // field when a computed column may name any of them.
  static std::vector<bool> FieldsUsed(const PrintRequest& request, size_t count) {
    std::vector<bool> used(count, false);
    auto use = [&](int field) {  // 0-based
      if (field >= 0 && static_cast<size_t>(field) < count) used[static_cast<size_t>(field)] = true;
    };
    for (const FormatItem& item : request.format.items) {
      if (item.kind == ItemKind::kComputed) return std::vector<bool>(count, true);
      if (item.kind == ItemKind::kField) use(item.number - 1);
    }
    for (const SelectionCriterion& c : request.selection.criteria) use(c.field);
    use(request.subtotal_field - 1);
    return used;
  }

  PrintSession& s_;
  MappedFile data_, index_;
  std::string record_;
  std::vector<std::string> values_;
  std::vector<bool> used_;
  bool mapped_ = false;
};

bool EscapeRequested(Console& console) {
  while (console.KeyWaiting()) {
    const int key = console.ReadKey();
    if (key == kKeyEscape) return true;
    if (key == 0 && console.KeyWaiting()) console.ReadKey();  // an extended key's scan code
  }
  return false;
}

}  // namespace

void BeginRun(PrintSession& s, ReportOutput& o) {
  o.page = 1;
  o.pages = 0;
  o.examined = 0;
  o.printed = 0;
  o.stopped = false;
  ShowRunScreen(s);
}

void ShowRunScreen(PrintSession& s) {
  ClearScreen(s.console);
  WriteAt(s.console, kEscapeHintRow, 1, "press [Esc] to stop");
  s.console.Locate(1, 1);
}

bool WalkSelectedRecords(PrintSession& s, const PrintRequest& request, ReportOutput& o, const RecordVisit& visit) {
  RecordSource source(s, request);
  const std::vector<FieldDef>& fields = s.fields();
  for (int p = 1; p <= s.record_count; ++p) {
    if (EscapeRequested(s.console)) {
      o.stopped = true;
      return false;
    }
    const std::string entry = source.Entry(p);
    if (IsIndexEnd(entry)) break;
    if (IsDeletedEntry(entry)) continue;
    const std::vector<std::string>& values = source.Values(EntryRecordNumber(entry));
    ++o.examined;
    if (!IsSelected(request.selection, fields, values)) continue;
    ++o.printed;
    visit(values, p);
  }
  return true;
}

void PauseRun(PrintSession& s, std::string_view text) {
  const bool clears = s.input.style.clear_instruction_row;
  s.input.style.clear_instruction_row = false;
  try {
    s.input.Message(text);
  } catch (...) {
    s.input.style.clear_instruction_row = clears;
    throw;
  }
  s.input.style.clear_instruction_row = clears;
}

void EndPage(PrintSession& s, const ReportFormat& format, ReportOutput& o, int line) {
  for (; line <= o.page_length; ++line) o.out->EndLine();
  ++o.pages;
  if (format.options.pause_each_page && !s.unattended) {
    o.out->Flush();
    PauseRun(s, "NEW PAGE.");
  }
}

}  // namespace kx
