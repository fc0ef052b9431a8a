// A report, labels or a clone as one plain request, and the run that
// carries it out: the output device (the printer, the screen, a list file
// NAME.LST, standard output, or a clone's files) opened and closed here,
// and between them the report engine (report_engine.h), the labels
// (label_run.h) or the clone's records and files (clone_writer.h).
//
// The dialogue (output_questions.h and the report cycle) fills the request
// question by question; a job from the command line fills it from its
// arguments. Both call RunPrint, so their output is the same, byte for byte.
#ifndef KX_PRINT_REPORT_OUTPUT_H_
#define KX_PRINT_REPORT_OUTPUT_H_

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/database/scrambler.h"
#include "platform/printing/printed_page.h"
#include "print/clone_writer.h"
#include "print/line_output.h"
#include "print/output_device.h"
#include "print/print_session.h"
#include "print/record_selection.h"
#include "print/report_format.h"
#include "print/report_layout.h"

namespace kx {

// Where the lines go. A disk output is a list file or, for a clone, the
// clone's data file; standard output takes what a list file would hold.
enum class OutputKind { kPrinter, kScreen, kDisk, kStandardOutput };

enum class PrintKind { kReport, kLabels, kClone };

struct PrintRequest {
  // Loaded or defined and measured; its title is the one the report
  // prints (a title answered for a format without one included).
  ReportFormat format;
  // Labels need a format with a line break; a multi-line format printed as
  // a report is laid out as one all the same.
  PrintKind kind = PrintKind::kReport;
  OutputKind output = OutputKind::kScreen;
  // A disk output: "B:SALES" for the list file B:SALES.LST, or the clone's
  // database. A name ending with "!" is written scrambled with `new_key`.
  std::string output_name;
  ScrambleKey new_key;
  std::vector<int> new_lengths;  // a clone: one per field of the open database
  int subtotal_field = 0;        // a report: 1-based; 0 none
  Selection selection;
};

// The output of a request while it is written, and what the run found.
struct ReportOutput {
  ReportTotals totals;
  std::string start_time;  // "HH:MM" when the report cycle began

  int lines_per_page = 58;  // 24 on the screen
  int page_length = kDefaultPageLength;
  std::string file;  // "B:SALES.LST" (or "B:NEW.DTA" for a clone)
  std::unique_ptr<OutputDevice> device;
  CloneDevice* clone_files = nullptr;  // a clone's files, which `device` owns
  std::unique_ptr<LineOutput> out;

  int page = 1;
  int pages = 0;  // pages ended (printer, list file, standard output)
  int examined = 0;
  int printed = 0;
  // Where the printer's job went ("Printed to LPT1-0003.pdf"), for a job
  // from the command line; the dialogue shows it on the screen.
  std::string delivery_note;
  bool stopped = false;  // Escape stopped the run
};

// A clone that could not be put in place; nothing of it is left.
struct CloneNotMade : std::runtime_error {
  explicit CloneNotMade(const std::string& why) : std::runtime_error("No clone made: " + why), why(why) {}
  std::string why;  // the file error that prevented it
};

// Opens the output the request names and, for the printer, sends the
// printer codes of the report's width. The dialogue opens it at the moment
// it always has (so that a drive that is not ready is asked again), the run
// itself when nobody did. Throws FileError when a list file or clone cannot
// be made; a printer that is off is asked for (OpenDevice), or, in a run
// nobody attends, throws FileError.
void OpenOutput(PrintSession& s, const PrintRequest& request, ReportOutput& output);

// Carries out the request: opens the output unless it is open, writes the
// listing of the selected records (a format without items writes none),
// finishes a clone with the records copied so far (also when Escape stopped
// the run) and closes the output, where a list file takes its name.
//
// Escape pressed between records stops the run; what was written stays.
// Throws CloneNotMade when the clone's files cannot be put in place, and,
// in a run nobody attends, FileError when a device refuses the output (a
// list file being written is removed, a print job dropped).
void RunPrint(PrintSession& s, const PrintRequest& request, ReportOutput& output);

// Closes the output; also after a run stopped by Escape or a cycle abandoned
// by Escape at a question. A list file takes its name only here. Closing a
// closed output does nothing. In the dialogue a device that fails to close
// is told on the prompt line; a run nobody attends throws its FileError.
void CloseOutput(PrintSession& s, ReportOutput& output);

}  // namespace kx

#endif  // KX_PRINT_REPORT_OUTPUT_H_
