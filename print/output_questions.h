// The dialogue's questions about the output of a report cycle, asked after
// the format (and the label question): the device (printer, screen or
// disk); on the disk a clone, labels or a report, a clone's new field
// lengths, the drive and name of the output and a new access code for a
// name ending with "!"; the printer's alignment pattern; the title of a
// printed report that has none; the subtotal field. The answers fill the
// request that RunPrint carries out.
//
// The output is opened here, at the moment the dialogue has always opened
// it: a drive that is not ready is told and the drive and name asked again,
// a printer that is off is asked to be turned on, and the alignment pattern
// is printed on it before the report.
#ifndef KX_PRINT_OUTPUT_QUESTIONS_H_
#define KX_PRINT_OUTPUT_QUESTIONS_H_

#include "print/print_session.h"
#include "print/report_output.h"

namespace kx {

// Fills the request's output, kind (a clone; labels stay as the label
// question left the format), new lengths, new key, title and subtotal
// field, and opens the output. Escape at any question throws EscapePressed.
void AskOutput(PrintSession& s, PrintRequest& request, ReportOutput& output);

}  // namespace kx

#endif  // KX_PRINT_OUTPUT_QUESTIONS_H_
