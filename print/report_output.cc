#include "print/report_output.h"

#include <cstdio>
#include <optional>

#include "common/database/database_name.h"
#include "common/shell/screen.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/text/text_charset.h"
#include "print/label_run.h"
#include "print/report_engine.h"

namespace kx {

namespace {

// A list file is written in batches of this size; the printer and the
// screen take each line as it ends.
constexpr size_t kDiskBatchBytes = 64 * 1024;
constexpr int kScreenLinesPerPage = 24;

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
  // A format without items writes no listing.
  if (!request.format.items.empty()) {
    const bool records = s.record_count >= 1;
    try {
      switch (request.kind) {
        case PrintKind::kReport:
          if (records) WriteReport(s, request, output);
          break;
        case PrintKind::kLabels:
          if (records) WriteLabels(s, request, output);
          break;
        case PrintKind::kClone:
          // Also after Escape: the clone holds the records copied so far.
          if (records) CopyCloneRecords(s, request, output);
          FinishClone(s, request, output);
          break;
      }
    } catch (const EscapePressed&) {
      // Escape at a pause of the run: what was written stays.
      CloseOutput(s, output);
      throw;
    }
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
