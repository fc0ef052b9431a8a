#include "print/report_output.h"

#include "common/screen.h"

namespace kx {

namespace {

// The screen as a line output: lines scroll up from the bottom.
class ScreenSink : public LineSink {
 public:
  explicit ScreenSink(Console& console) : console_(console) {}

 protected:
  void PutPiece(std::string_view piece) override { console_.Write(piece); }
  void PutLineEnd() override { console_.NewLine(); }

 private:
  Console& console_;
};

}  // namespace

// Until the devices are built, every report goes to the screen.
void ChooseOutput(PrintSession& s, ReportFormat& format, ReportOutput& output) {}

// Until paging and totals are built: the headings, then the detail lines of
// the selected records, on the screen.
void RunReport(PrintSession& s, const ReportFormat& format, const Selection& selection, ReportOutput& output) {
  if (s.record_count < 1) return;
  ClearScreen(s.console);
  ScreenSink out(s.console);
  if (format.options.headings != HeadingMode::kNone) WriteHeadings(format, s.fields(), out);
  for (int p = 1; p <= s.record_count; ++p) {
    const std::string entry = s.IndexEntry(p);
    if (IsIndexEnd(entry)) break;
    if (IsDeletedEntry(entry)) continue;
    const std::vector<std::string> values = s.RecordValues(EntryRecordNumber(entry));
    if (!IsSelected(selection, s.fields(), values)) continue;
    WriteDetail(format, s.fields(), values, p, output.totals, out);
    if (!format.options.no_detail) out.EndLine();
  }
  s.input.Message("End of detail list.");
}

void CloseOutput(PrintSession& s, ReportOutput& output) {}

}  // namespace kx
