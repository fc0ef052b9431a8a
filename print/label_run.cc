#include "print/label_run.h"

#include <string>
#include <vector>

#include "print/label_writer.h"
#include "print/record_walk.h"

namespace kx {

// The empty lines before a label on a page of its own.
constexpr int kLinesBeforeLabel = 19;

void WriteLabels(PrintSession& s, const PrintRequest& request, ReportOutput& o) {
  const ReportFormat& format = request.format;
  const std::vector<FieldDef>& fields = s.fields();
  BeginRun(s, o);
  const bool whole = WalkSelectedRecords(s, request, o, [&](const std::vector<std::string>& values, int position) {
    if (format.options.pause_each_page) EndPage(s, format, o, o.page_length - kLinesBeforeLabel + 1);
    WriteLabel(format, fields, values, position, o.totals, *o.out);
    // Each label ends whole whatever the option "0D" says: without its
    // last line end it would run into the next.
    o.out->EndRecordLine();
  });
  if (whole && request.output != OutputKind::kScreen) o.out->EndLine();
}

}  // namespace kx
