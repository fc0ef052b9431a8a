// kx-label's job from the command line: the answers of its dialogue as
// options, one LabelRequest, and the same print.
#include <optional>
#include <string>
#include <vector>

#include "common/database/database_name.h"
#include "common/shell/job.h"
#include "label/kx_label.h"
#include "label/list_file.h"
#include "label/sheet_catalogue.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

// The numbers in these texts are typed by hand and not taken from the code. A changed range in
// Take or default in RunLabelJob needs the same change here.
const ProgramInfo kKxLabelInfo{
    .command = "kx-label",
    .summary = "Prints a labels list file several labels across.",
    .job_forms = "B:LABELS.LST --across N --first COLUMN --second COLUMN [OPTIONS]\n"
                 "B:LABELS.LST --sheet NAME [--first-place N] [OPTIONS]",
    .job_options = "  B:LABELS.LST         the labels list file (B:LABELS is tried as B:LABELS.LST too)\n"
                   "  --across N           labels across the page (1 to 10)\n"
                   "  --first COLUMN       the print position of column 1 of the first label\n"
                   "  --second COLUMN      the print position of column 1 of the second label\n"
                   "  --sheet NAME         a label sheet by name (5160, L7163, ...; the PDF printer\n"
                   "                       only), in place of --across, --first and --second\n"
                   "  --first-place N      with --sheet: the first label of the first sheet to use\n"
                   "  --pitch N            lines from the top of one label to the next (found\n"
                   "                       from the file when not given)\n"
                   "  --first-label N      the first label of the file to print (default 1)\n"
                   "  --copies N           how many copies (default 1)\n"
                   "  --alignment          print the alignment pattern (or the sheet's test sheet)\n"
                   "                       instead of the labels\n",
};

namespace {

// The ids meet kJobWord in the one switch of Take, so none of them may have its value.
enum Option : int { kAcross = 2, kFirst, kSecond, kSheet, kFirstPlace, kPitch, kFirstLabel, kCopies, kAlignment };

// The second member is true for the options whose value Take reads. It is false for --alignment,
// which is a bare switch.
const std::vector<JobOption> kOptions = {
    {"across", true, kAcross},        {"first", true, kFirst},           {"second", true, kSecond},
    {"sheet", true, kSheet},          {"first-place", true, kFirstPlace}, {"pitch", true, kPitch},
    {"first-label", true, kFirstLabel}, {"copies", true, kCopies},       {"alignment", false, kAlignment},
};

// The options as given; a number not given is 0.
struct LabelWords {
  std::string file;
  // 0 can stand for "not given" because Take accepts no number below 1: a typed 0 is refused,
  // never mistaken for a missing option.
  int across = 0, first = 0, second = 0, first_place = 0, pitch = 0, first_label = 0, copies = 0;
  std::string sheet;
  bool alignment = false;
};

// Reads a plain decimal number or throws a UsageError naming the option. Text that is not all
// digits becomes -1, which lies below every low bound used here, so one range test refuses both
// bad text and bad numbers: for --across, "x", "-3" and "12" all get the message about 1 to 10.
// Keep low at 0 or more for this to hold.
int Number(const char* option, const std::string& value, int low, int high) {
  // Nine digits are at most 999999999, which fits even a 32-bit long, so std::stol cannot throw
  // out_of_range.
  const bool digits = !value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos;
  const long n = digits ? std::stol(value) : -1;
  if (n < low || n > high) {
    throw UsageError(std::string("--") + option + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + value + "'");
  }
  return static_cast<int>(n);
}

// Stores one word or option. An option given twice keeps its last value, while a second file name
// is refused. Only checks on a single value belong here, since the options can come in any order;
// checks between options wait for RunLabelJob.
void Take(LabelWords& w, int id, const std::string& value) {
  switch (id) {
    case kJobWord:
      if (!w.file.empty()) throw UsageError("one list file at a time: '" + value + "' is one too many");
      w.file = value;
      // Only a to z are raised, so b:labels.lst becomes B:LABELS.LST and other bytes stay as they
      // are. The sheet name needs no such step, as FindSheet ignores case.
      for (char& c : w.file) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      break;
    case kAcross: w.across = Number("across", value, 1, kMaxAcross); break;
    case kFirst: w.first = Number("first", value, 1, 132); break;
    // The lowest value is 2 because the second label starts to the right of the first, whose
    // column is at least 1. The distance between the two is checked once both are known.
    case kSecond: w.second = Number("second", value, 2, 255); break;
    case kSheet: w.sheet = value; break;
    case kFirstPlace: w.first_place = Number("first-place", value, 1, 999); break;
    case kPitch: w.pitch = Number("pitch", value, 1, kMaxPitch); break;
    case kFirstLabel: w.first_label = Number("first-label", value, 1, 9999999); break;
    case kCopies: w.copies = Number("copies", value, 1, 9999999); break;
    case kAlignment: w.alignment = true; break;
  }
}

// The list file as the dialogue opens it: the name as given, then NAME.LST.
std::string OpenListFile(const Drives& drives, const std::string& given, std::optional<ListFile>* file) {
  // Returns the name that opened and leaves the contents in `file`. When neither name can be read
  // it throws, so a caller that gets a name back also has a file.
  try {
    file->emplace(drives.ReadFile(given));
    return given;
  } catch (const FileError& e) {
    // Only a name without a dot gets the second try: B:LABELS goes on to B:LABELS.LST, but
    // B:LABELS.TXT fails at once.
    if (given.find('.') == std::string::npos) {
      try {
        file->emplace(drives.ReadFile(FileSpec(given, kListExt)));
        return FileSpec(given, kListExt);
      } catch (const FileError&) {
      }
    }
    // The error told is the first one, under the name the user typed; a failure of the .LST try is
    // dropped above so that it cannot replace it.
    throw JobFailure(kJobFailed, FileErrorText(e, given));
  }
}

// Turns the words into one LabelRequest, prints it and sums up. Which options go together is
// checked before the list file is opened. Failures leave by exception: UsageError for badly worded
// commands, JobFailure for what the file, the sheet or the printer does not allow.
int RunLabelJob(JobRun& job) {
  LabelWords w;
  // A status from Parse ends the job here, before anything is checked or printed.
  if (auto status = job.Parse(kOptions, [&](int id, const std::string& value) { Take(w, id, value); })) {
    return *status;
  }
  if (w.file.empty()) throw UsageError("which labels list file? (for example B:LABELS.LST)");
  // The shortest name taken is a letter, the colon and one more character, so "B:" is refused. The
  // length is tested first so that file[1] exists.
  if (w.file.size() < 3 || w.file[1] != ':') throw UsageError("'" + w.file + "' is not a file of a drive (B:LABELS.LST)");
  // An empty --sheet value counts as no sheet, and the three column options are then required.
  const bool on_sheet = !w.sheet.empty();
  if (on_sheet && (w.across || w.first || w.second)) {
    throw UsageError("--sheet takes the place of --across, --first and --second");
  }
  if (!on_sheet && w.first_place) throw UsageError("--first-place goes with --sheet");
  if (!on_sheet && !(w.across && w.first && w.second)) {
    throw UsageError("give --across, --first and --second, or --sheet");
  }

  LinePlatform& platform = job.line_platform();
  LabelRequest request;
  request.unattended = true;
  request.job = w.alignment ? LabelRequest::Job::kAlignment : LabelRequest::Job::kLabels;
  std::optional<ListFile> file;
  // The request carries the name that opened, so B:LABELS typed for B:LABELS.LST shows as
  // B:LABELS.LST in the messages and the summary.
  request.file = OpenListFile(platform.drives, w.file, &file);
  // The file is opened even when --pitch is given, as that settles its name. FindLabelPitch leaves
  // it read part of the way, which does no harm here: nothing below reads `file`, and PrintLabels
  // is given only the request.
  request.layout.pitch = w.pitch ? w.pitch : FindLabelPitch(*file);
  // A file with a single label ends here too, since the pitch is measured up to the first line of
  // a second label.
  if (request.layout.pitch == 0) {
    throw JobFailure(kJobFailed, "the label height cannot be found from " + request.file + ": give --pitch");
  }
  if (on_sheet) {
    // The pointer leads into the catalogue's static list and stays valid for the whole run.
    const SheetType* sheet = FindSheet(w.sheet);
    if (sheet == nullptr) {
      std::string names;
      for (const SheetType& s : SheetCatalogue()) names += std::string(names.empty() ? "" : ", ") + s.name;
      throw JobFailure(kJobFailed, "no label sheet is named " + w.sheet + "; the sheets are " + names);
    }
    if (!platform.printer.draws_on_paper()) {
      throw JobFailure(kJobFailed, "--sheet needs the PDF printer (KX_PRINTER=pdf or pdf:COMMAND)");
    }
    // Sheet 5160 has 3 x 10 = 30 labels, so 30 is taken and 31 refused. An option not given is 0
    // and passes.
    if (w.first_place > sheet->labels()) {
      throw JobFailure(kJobFailed, "--first-place: sheet " + std::string(sheet->name) + " has " +
                                       std::to_string(sheet->labels()) + " labels");
    }
    // The catalogue's own name goes into the request, not the alias typed: --sheet 5260 prints and
    // reports as 5160.
    request.sheet = sheet->name;
    request.first_place = w.first_place ? w.first_place : 1;
  } else {
    request.layout.across = w.across;
    request.layout.first_column = w.first;
    request.layout.second_column = w.second;
    // With --first 1, a --second of 7 gives the least width, 6, and 100 gives the greatest, 99; 6
    // and 101 are refused. AlignmentPattern keeps 5 blanks in each label, so a width of 6 still
    // shows one X.
    if (w.second <= w.first || request.layout.width() < 6 || request.layout.width() > 99) {
      throw UsageError("--second must be 6 to 99 positions after --first");
    }
  }
  request.start_label = w.first_label ? w.first_label : 1;
  request.copies = w.copies ? w.copies : 1;

  LabelOutcome outcome;
  try {
    if (PrintLabels(platform, request, &outcome) != 0) {
      throw JobFailure(kJobFailed, request.file + ": the labels could not be printed");
    }
  } catch (const FileError& e) {
    platform.printer.Abandon();
    // A PrintJobRefused brings its own wording, which is passed on as it is; other file errors are
    // worded as trouble with the printer. The catch is by reference so that the cast can still see
    // the derived type.
    throw JobFailure(kJobFailed, dynamic_cast<const PrintJobRefused*>(&e) != nullptr ? e.what()
                                                                                     : FileErrorText(e, "the printer"));
  }
  std::string summary = request.file + ": ";
  if (w.alignment) {
    summary += on_sheet ? "the test sheet of " + request.sheet + " printed" : "the alignment pattern printed";
  } else {
    // The count comes from what PrintLabels reports in the outcome, not from the copies asked for.
    summary += GroupedCount(outcome.copies_printed) + (outcome.copies_printed == 1 ? " copy" : " copies") + " printed";
    if (on_sheet) summary += " on sheet " + request.sheet;
    if (outcome.labels_cut > 0) summary += "; labels cut to fit the sheet: " + GroupedCount(outcome.labels_cut);
  }
  job.Summary(summary);
  if (!outcome.delivery_note.empty()) job.Summary(outcome.delivery_note);
  return kJobDone;
}

}  // namespace

int KxLabelJob(JobHost& host, int argc, const char* const* argv) {
  return RunJob(host, kKxLabelInfo, argc, argv, RunLabelJob);
}

}  // namespace kx
