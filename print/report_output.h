// Where a report goes and the run that writes it: the output device, the
// pages with their headings, the detail blocks of the selected records in
// index order, subtotals and totals.
#ifndef KX_PRINT_REPORT_OUTPUT_H_
#define KX_PRINT_REPORT_OUTPUT_H_

#include <string>

#include "print/print_session.h"
#include "print/record_selection.h"
#include "print/report_format.h"
#include "print/report_layout.h"

namespace kx {

struct ReportOutput {
  ReportTotals totals;
  std::string start_time;  // "HH:MM" when the report cycle began
};

// Asks for the output device and prepares it (and, for a report, the
// subtotal field).
void ChooseOutput(PrintSession& s, ReportFormat& format, ReportOutput& output);

// Writes the listing of the selected records.
void RunReport(PrintSession& s, const ReportFormat& format, const Selection& selection, ReportOutput& output);

// Closes the output; also after a run stopped by Escape or a cycle abandoned
// by Escape at a question. Closing a closed output does nothing.
void CloseOutput(PrintSession& s, ReportOutput& output);

}  // namespace kx

#endif  // KX_PRINT_REPORT_OUTPUT_H_
