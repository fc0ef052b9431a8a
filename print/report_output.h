// Where a report goes and the run that writes it: the output device (the
// printer, the screen or a list file NAME.LST), the pages with their title,
// date, page number and column headings, the detail blocks of the selected
// records in index order, the subtotal blocks on a change of a chosen field,
// the totals section and the count of records printed.
//
// Every line the run writes passes the line counter, so a page is begun
// after whichever detail block takes it past the lines per page, however
// many lines the block held (line breaks and tabs that begin a line alike).
#ifndef KX_PRINT_REPORT_OUTPUT_H_
#define KX_PRINT_REPORT_OUTPUT_H_

#include <memory>
#include <string>

#include "common/scrambler.h"
#include "print/clone_writer.h"
#include "print/line_output.h"
#include "print/output_device.h"
#include "print/print_session.h"
#include "print/record_selection.h"
#include "print/report_format.h"
#include "print/report_layout.h"

namespace kx {

enum class OutputKind { kPrinter, kScreen, kDisk };

struct ReportOutput {
  ReportTotals totals;
  std::string start_time;  // "HH:MM" when the report cycle began

  OutputKind kind = OutputKind::kScreen;
  std::string list_file;    // "A:NAME.LST" for the disk ("A:NAME.DTA" for a clone)
  int lines_per_page = 58;  // 24 on the screen
  int page_length = 66;
  int subtotal_field = 0;   // 1-based; 0: no subtotals
  std::unique_ptr<OutputDevice> device;

  // A clone: its field lengths (one per field of the open database), its
  // access code's key, and its files, which device owns.
  bool clone = false;
  std::vector<int> new_lengths;
  ScrambleKey clone_key;
  CloneDevice* clone_files = nullptr;
  std::unique_ptr<LineOutput> out;

  // What the run found.
  int page = 1;
  int examined = 0;
  int printed = 0;
  bool stopped = false;  // Escape stopped the run
};

// Asks for the output device and prepares it (and, for a report, the title
// when a printed one has none, and the subtotal field).
void ChooseOutput(PrintSession& s, ReportFormat& format, ReportOutput& output);

// Writes the listing of the selected records. Escape pressed between
// records stops it; what was written stays. A clone is finished with the
// records copied so far, also when Escape stopped the run.
void RunReport(PrintSession& s, const ReportFormat& format, const Selection& selection, ReportOutput& output);

// Closes the output; also after a run stopped by Escape or a cycle abandoned
// by Escape at a question. A list file takes its name only here. Closing a
// closed output does nothing.
void CloseOutput(PrintSession& s, ReportOutput& output);

}  // namespace kx

#endif  // KX_PRINT_REPORT_OUTPUT_H_
