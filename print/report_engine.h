// The report engine: the listing of a report on its output. Pages with the
// title, date, page number and column headings; the detail block of each
// selected record in index order; a subtotal block on each change of the
// subtotal field; the totals section and the count of records printed.
//
// Every line passes the line counter, so a page is begun after whichever
// detail block takes it past the lines per page, however many lines the
// block held (line breaks and tabs that begin a line alike).
#ifndef KX_PRINT_REPORT_ENGINE_H_
#define KX_PRINT_REPORT_ENGINE_H_

#include "print/print_session.h"
#include "print/report_output.h"

namespace kx {

// Writes the report the request describes to the open output. Escape
// pressed between records stops it (`output.stopped`); what was written
// stays.
void WriteReport(PrintSession& s, const PrintRequest& request, ReportOutput& output);

}  // namespace kx

#endif  // KX_PRINT_REPORT_ENGINE_H_
