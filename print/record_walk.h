// What a report, labels and a clone share while they run: the run's screen
// ("press [Esc] to stop"), the walk over the open database's records in
// index order, each read once, handing on those the selection takes; the
// pause of a run on the prompt line; and the end of a printed page.
//
// Escape pressed between records stops the walk; what was written stays.
#ifndef KX_PRINT_RECORD_WALK_H_
#define KX_PRINT_RECORD_WALK_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/print_session.h"
#include "print/report_format.h"
#include "print/report_output.h"

namespace kx {

// Zeroes the counts of `output` and shows the run's screen.
void BeginRun(PrintSession& s, ReportOutput& output);

// The run's screen: cleared, the hint how to stop it, the cursor at the top.
void ShowRunScreen(PrintSession& s);

// Calls `visit` with the field values of each record the request selects, in
// index order, and the record's index position; counts the records examined
// and printed in `output`. A field the request does not look at may be
// empty. Returns false, with `output.stopped` set, when Escape stopped the
// walk.
using RecordVisit = std::function<void(const std::vector<std::string>& values, int position)>;
bool WalkSelectedRecords(PrintSession& s, const PrintRequest& request, ReportOutput& output, const RecordVisit& visit);

// A pause of the run: the text and " Press [ENTER]:" on the prompt line.
// Row 24 holds a line of the output here, not an instruction, so it stays
// when the pause is answered.
void PauseRun(PrintSession& s, std::string_view text);

// Ends a printed page whose next line is `line`: empty lines to the page's
// length; with the option to pause on each page, a pause for a new sheet
// (nobody is at a job's console to put one in).
void EndPage(PrintSession& s, const ReportFormat& format, ReportOutput& output, int line);

}  // namespace kx

#endif  // KX_PRINT_RECORD_WALK_H_
