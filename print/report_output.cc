#include "print/report_output.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "common/database_name.h"
#include "common/end_markers.h"
#include "common/form_position.h"
#include "common/numeric_value.h"
#include "common/screen.h"
#include "platform/file_error.h"
#include "platform/file_extensions.h"
#include "platform/mapped_file.h"
#include "platform/text_charset.h"
#include "print/format_definition.h"
#include "print/label_writer.h"
#include "print/total_line.h"

namespace kx {

namespace {

// A list file is written in batches of this size; the printer and the
// screen take each line as it ends.
constexpr size_t kDiskBatchBytes = 64 * 1024;
constexpr int kScreenLinesPerPage = 24;
constexpr int kEscapeHintRow = 22;

// A pause of the run: the text and " Press [ENTER]:" on the prompt line.
// Row 24 holds a line of the report here, not an instruction, so it stays
// when the pause is answered.
void Pause(PrintSession& s, std::string_view text) {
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

// One run of the listing over the records in index order.
class Run {
 public:
  Run(PrintSession& s, const PrintRequest& request, ReportOutput& o)
      : s_(s), request_(request), format_(request.format), o_(o), out_(*o.out), fields_(s.fields()) {
    const DateTime now = s.platform.clock.Now();
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
    date_ = date;
  }

  void Go();

 private:
  bool paged() const { return request_.output != OutputKind::kScreen; }
  bool clone() const { return request_.kind == PrintKind::kClone; }
  bool report_mode() const { return request_.kind == PrintKind::kReport; }

  // A line ended by the run itself.
  void Line() {
    out_.EndLine();
    ++counter_;
  }
  // Lines written by the layout (detail blocks, headings) all count.
  void Counted(const std::function<void()>& write) {
    const long before = out_.lines_ended();
    write();
    counter_ += static_cast<int>(out_.lines_ended() - before);
  }
  bool StopRequested();
  void BeginPage();
  void FillPage();
  void WriteSubtotals();
  void WriteTotals();
  // The name and sum of every computed column and numeric field item, in
  // format order.
  void ForEachSum(const std::function<void(const std::string& name, double& total, double& subtotal)>& visit);

  PrintSession& s_;
  const PrintRequest& request_;
  const ReportFormat& format_;
  ReportOutput& o_;
  LineOutput& out_;
  const std::vector<FieldDef>& fields_;
  RecordSource source_{s_, request_};
  std::string date_;
  int counter_ = 1;
  int in_group_ = 0;
};

bool Run::StopRequested() {
  while (s_.console.KeyWaiting()) {
    const int key = s_.console.ReadKey();
    if (key == kKeyEscape) return true;
    if (key == 0 && s_.console.KeyWaiting()) s_.console.ReadKey();  // an extended key's scan code
  }
  return false;
}

void Run::Go() {
  const Selection& selection = request_.selection;
  o_.page = 1;
  o_.pages = 0;
  o_.examined = 0;
  o_.printed = 0;
  o_.stopped = false;
  ClearScreen(s_.console);
  WriteAt(s_.console, kEscapeHintRow, 1, "press [Esc] to stop");
  s_.console.Locate(1, 1);
  if (report_mode()) BeginPage();

  std::string group;
  in_group_ = 0;
  const int sf = request_.subtotal_field;
  for (int p = 1; p <= s_.record_count; ++p) {
    if (StopRequested()) {
      o_.stopped = true;
      return;
    }
    const std::string entry = source_.Entry(p);
    if (IsIndexEnd(entry)) break;
    if (IsDeletedEntry(entry)) continue;
    const std::vector<std::string>& values = source_.Values(EntryRecordNumber(entry));
    ++o_.examined;
    if (!IsSelected(selection, fields_, values)) continue;
    ++o_.printed;

    if (clone()) {
      // Every record a line of its own, whatever the option "0D" says.
      out_.Write(CloneRecord(format_, fields_, request_.new_lengths, values, p, o_.totals));
      out_.EndRecordLine();
      continue;
    }

    if (report_mode() && sf >= 1 && static_cast<size_t>(sf) <= values.size()) {
      const std::string& value = values[static_cast<size_t>(sf - 1)];
      if (group.empty()) group = value;
      if (value != group) WriteSubtotals();
      ++in_group_;
      group = value;
    }

    if (report_mode()) {
      Counted([&] { WriteDetail(format_, fields_, values, p, o_.totals, out_); });
    } else {
      if (format_.options.pause_each_page) {
        // Every label on a page of its own: 19 empty lines before it.
        counter_ = o_.page_length - 18;
        FillPage();
      }
      WriteLabel(format_, fields_, values, p, o_.totals, out_);
    }
    // Labels print whole whatever "0D" says: without their last line end
    // they would run into each other.
    if (report_mode() && format_.options.no_detail) continue;
    out_.EndRecordLine();
    ++counter_;
    if (report_mode() && counter_ > o_.lines_per_page) BeginPage();
  }

  if (clone()) return;
  if (paged()) Line();
  if (!report_mode()) return;
  if (sf >= 1) WriteSubtotals();
  if (format_.options.no_totals) {
    if (paged()) FillPage();
    return;
  }
  if (request_.output == OutputKind::kScreen) Pause(s_, "End of detail list.");
  WriteTotals();
  if (paged()) FillPage();
}

void Run::BeginPage() {
  if (!report_mode()) {
    counter_ = 1;
    return;
  }
  const int width = format_.report_width;
  const int page_column = std::max(width - 7, 22);
  const int title_column =
      std::max(static_cast<int>(RoundHalfAway((width - static_cast<int>(format_.title.size())) / 2.0)), 1);

  if (o_.page >= 2) {
    if (paged()) {
      FillPage();
    } else {
      Pause(s_, "");
      ClearScreen(s_.console);
    }
  }
  if (format_.options.headings == HeadingMode::kNone) {
    counter_ = 1;
    o_.page = 2;
    return;
  }
  ClearScreen(s_.console);
  WriteAt(s_.console, kEscapeHintRow, 1, "press [Esc] to stop");
  s_.console.Locate(1, 1);
  if (paged()) {
    out_.Write(std::string(static_cast<size_t>(title_column), ' ') + format_.title);
    out_.EndLine();
    out_.Write(date_ + " AT " + o_.start_time);
    out_.Write(std::string(static_cast<size_t>(std::max(page_column - 1 - out_.line_length(), 0)), ' '));
    out_.Write("Page" + InlineNumber(o_.page));
    out_.EndLine();
    out_.EndLine();
  }
  ++o_.page;
  counter_ = 4;
  if (!paged()) s_.console.Locate(kScreenRows - 1, 1);
  Counted([&] { WriteHeadings(format_, fields_, out_); });
}

void Run::FillPage() {
  for (; counter_ <= o_.page_length; ++counter_) out_.EndLine();
  counter_ = 1;
  ++o_.pages;
  // Nobody at a job's console to put in a new sheet.
  if (format_.options.pause_each_page && !s_.unattended) {
    out_.Flush();
    Pause(s_, "NEW PAGE.");
  }
}

void Run::ForEachSum(const std::function<void(const std::string&, double&, double&)>& visit) {
  ReportTotals& t = o_.totals;
  for (const FormatItem& item : format_.items) {
    if (item.kind == ItemKind::kComputed) {
      const size_t k = static_cast<size_t>(item.computed_index);
      if (!item.computed.has_expression || k < 1 || k >= t.computed_total.size()) continue;
      visit(item.computed.name, t.computed_total[k], t.computed_subtotal[k]);
    } else if (item.kind == ItemKind::kField) {
      const size_t f = static_cast<size_t>(item.number);
      if (f < 1 || f > fields_.size() || !IsNumericField(fields_[f - 1].name)) continue;
      visit(fields_[f - 1].name, t.field_total[f], t.field_subtotal[f]);
    }
  }
}

void Run::WriteSubtotals() {
  out_.Write("..Subtotals for" + NumberText(in_group_) + " records..");
  Line();
  in_group_ = 0;
  ForEachSum([&](const std::string& name, double&, double& subtotal) {
    if (counter_ > o_.lines_per_page) BeginPage();
    out_.Write(TotalLine(name, subtotal));
    Line();
  });
  // Cleared after the whole block, so that a field listed twice shows its
  // subtotal twice, as the totals do.
  ForEachSum([](const std::string&, double&, double& subtotal) { subtotal = 0; });
  out_.EndRecordLine();
  ++counter_;
}

void Run::WriteTotals() {
  out_.Write(std::string(23, ' ') + "TOTAL");
  Line();
  out_.Write(std::string(28, '-'));
  Line();
  ForEachSum([&](const std::string& name, double& total, double&) {
    if (counter_ > o_.lines_per_page && paged()) FillPage();
    out_.Write(TotalLine(name, total));
    Line();
  });
  out_.Write("Printed" + InlineNumber(o_.printed) + "of the" + InlineNumber(o_.examined) + "records.");
  Line();
}

void FinishClone(PrintSession& s, const PrintRequest& request, ReportOutput& o) {
  LineOutput& out = *o.out;
  out.set_line_end("\r\n");
  out.Write(std::string(kCloneEndBackslashes, '\\'));
  out.EndRecordLine();
  const std::string name = o.clone_files->database().substr(2);
  try {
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

}  // namespace

void OpenOutput(PrintSession& s, const PrintRequest& request, ReportOutput& o) {
  o.lines_per_page = s.printer.lines_per_page;
  o.page_length = s.printer.setup.page_length;
  const bool protected_name = !request.output_name.empty() && request.output_name.back() == '!';
  // What is made from the database is never more open than its data.
  std::optional<mode_t> most_open;
  try {
    most_open = s.platform.drives.FileMode(FileSpec(s.ctx.database, kDataExt));
  } catch (const FileError&) {
  }
  switch (request.output) {
    case OutputKind::kPrinter:
      s.platform.printer.set_most_open(most_open);
      o.device = std::make_unique<PrinterDevice>(s.platform.printer);
      OpenDevice(*o.device, s.console, s.unattended);
      // Each line reaches the printer as it ends while somebody watches; a
      // job's go in the batches of a list file.
      o.out = std::make_unique<LineOutput>(*o.device, s.console, s.unattended ? kDiskBatchBytes : 1);
      o.out->set_unattended(s.unattended);
      o.out->Write(request.format.report_width < 81 ? s.printer.setup.width_codes.normal
                                                    : s.printer.setup.width_codes.compressed);
      return;
    case OutputKind::kScreen:
      o.lines_per_page = kScreenLinesPerPage;
      o.device = std::make_unique<ScreenDevice>(s.console);
      o.out = std::make_unique<LineOutput>(*o.device, s.console, 0);
      return;
    case OutputKind::kStandardOutput:
      o.device = std::make_unique<StreamDevice>(s.standard_output, s.platform.text_charset);
      break;
    case OutputKind::kDisk: {
      if (request.kind == PrintKind::kClone) {
        o.file = FileSpec(request.output_name, kDataExt);
        auto files = std::make_unique<CloneDevice>(s.platform.drives, request.output_name, most_open);
        o.clone_files = files.get();
        o.device = std::move(files);
      } else {
        o.file = FileSpec(request.output_name, kListExt);
        // A scrambled list file is bytes, not text.
        o.device = std::make_unique<DiskFileDevice>(s.platform.drives.Resolve(o.file),
                                                    protected_name ? TextCharset::kCp437 : s.platform.text_charset,
                                                    NewFileOptions{.most_open = most_open});
      }
      break;
    }
  }
  o.out = std::make_unique<LineOutput>(*o.device, s.console, kDiskBatchBytes);
  o.out->set_unattended(s.unattended);
  if (request.kind == PrintKind::kClone) o.out->set_line_end("\r");
}

void RunPrint(PrintSession& s, const PrintRequest& request, ReportOutput& output) {
  if (!output.out) OpenOutput(s, request, output);
  if (output.start_time.empty()) {
    const DateTime now = s.platform.clock.Now();
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", now.hour % 100, now.minute % 100);
    output.start_time = time;
  }
  if (request.new_key.active && request.output == OutputKind::kDisk) output.out->ScrambleWith(request.new_key);
  if (!request.format.items.empty()) {
    if (s.record_count >= 1) {
      Run run(s, request, output);
      try {
        run.Go();
      } catch (const EscapePressed&) {
        // Escape at a pause of the run: what was written stays.
        CloseOutput(s, output);
        throw;
      }
    }
    if (request.kind == PrintKind::kClone) FinishClone(s, request, output);
  }
  CloseOutput(s, output);
}

void CloseOutput(PrintSession& s, ReportOutput& output) {
  if (!output.out) return;
  std::unique_ptr<LineOutput> out = std::move(output.out);
  try {
    out->Close();
  } catch (const FileError& e) {
    if (s.unattended) {
      // The device has dropped what it could not take (see LineOutput).
      output.device.reset();
      throw;
    }
    s.input.Message(e.what());
  } catch (const EscapePressed&) {
    // The user gave up on a device that was not ready: the output was
    // abandoned, and the closing menu follows.
  }
  output.device.reset();
  // Where a printed job went, on the line after what the run showed (a job
  // tells it in its summary).
  const std::string note = s.platform.printer.TakeDeliveryNote();
  if (s.unattended) {
    output.delivery_note = note;
  } else if (!note.empty()) {
    Console& con = s.console;
    int row = con.cursor_row() + (con.cursor_col() > 1 ? 1 : 0);
    for (; row > kScreenRows - 3; --row) con.ScrollUp();
    WriteAt(con, row, 1, note);
  }
}

}  // namespace kx
