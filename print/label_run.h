// The labels of a run: one label (label_writer.h) for each selected record
// in index order, each ended whole; with the option to pause on each page,
// every label on a page of its own.
#ifndef KX_PRINT_LABEL_RUN_H_
#define KX_PRINT_LABEL_RUN_H_

#include "print/print_session.h"
#include "print/report_output.h"

namespace kx {

// Writes the labels the request describes to the open output. Escape
// pressed between records stops it (`output.stopped`); what was written
// stays.
void WriteLabels(PrintSession& s, const PrintRequest& request, ReportOutput& output);

}  // namespace kx

#endif  // KX_PRINT_LABEL_RUN_H_
