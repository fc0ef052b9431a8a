// KX-LABEL: prints a labels list file several labels across a sheet. It is
// started by the user, asks its questions as plain typed lines, finds the
// label height from the file where it can, offers an alignment pattern and
// prints the labels row by row, from any start label, in as many copies as
// asked. On a printer that draws on paper, a named label sheet may be given
// instead of the print positions: each label then lands in its own label of
// the sheet, and the alignment pattern becomes the sheet's test sheet.
//
// The answers make up a LabelRequest, which PrintLabels carries out; a job
// from the command line fills the same request from its options.
#ifndef KX_LABEL_KX_LABEL_H_
#define KX_LABEL_KX_LABEL_H_

#include <string>

#include "common/shell/job.h"
#include "common/shell/line_program.h"
#include "common/shell/program_arguments.h"
#include "label/label_sheet.h"

namespace kx {

struct LabelRequest {
  enum class Job {
    kLabels,
    // The alignment pattern, or with a named sheet its test sheet.
    kAlignment,
  };
  std::string file;     // the list file as it opened, "B:ONEUP.LST"
  // The label height (layout.pitch), the labels across and the print
  // positions, for the line printer.
  SheetLayout layout;
  // A sheet of the catalogue (label/sheet_catalogue.h) instead of the
  // across and the print positions; empty for none.
  std::string sheet;
  int first_place = 1;  // the first label of the sheet printed on (from 1)
  int start_label = 1;  // the first label of the file printed (from 1)
  int copies = 1;
  Job job = Job::kLabels;
  // A job from the command line: a printer that fails ends it (there is
  // nobody to make the printer ready), and Escape is never waited for.
  bool unattended = false;
};

// What a print of labels came to, for a job's summary.
struct LabelOutcome {
  int copies_printed = 0;
  int labels_cut = 0;          // labels cut to fit their sheet
  std::string delivery_note;   // where the print job went ("Printed to LPT1-0003.pdf")
};

int KxLabel(LinePlatform& platform);

// Prints what `request` asks for on the platform's printer, as one print
// job. A printer that fails asks the user to make it ready (or stop);
// Escape ends the copy being printed. Returns 0 when printed, 1 when
// printing was stopped or the file could not be read (the user has been
// told).
int PrintLabels(LinePlatform& platform, const LabelRequest& request, LabelOutcome* outcome = nullptr);

extern const ProgramInfo kKxLabelInfo;

// The same from the command line: "kx-label B:LABELS.LST --across 3 --first 3
// --second 31", or "--sheet 5160" on the PDF printer.
int KxLabelJob(JobHost& host, int argc, const char* const* argv);

}  // namespace kx

#endif  // KX_LABEL_KX_LABEL_H_
