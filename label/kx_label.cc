#include "label/kx_label.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/database_name.h"
#include "common/database/text_items.h"
#include "label/label_sheet.h"
#include "label/list_file.h"
#include "label/sheet_catalogue.h"
#include "label/sheet_labels.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

namespace {

constexpr int kEscape = 27;

// The program's name and notice in a box of double lines, 37 wide.
std::vector<std::string> Banner() {
  const std::string bar(35, '\xCD');
  return {"\xC9" + bar + "\xBB", "\xBA             KX-LABEL              \xBA",
          "\xBA  Labels printed several across    \xBA", "\xBA  Copyright KX. All rights reserved\xBA",
          "\xC8" + bar + "\xBC"};
}

// The input ended before the questions were answered.
struct InputEnded {};
// The user gave up on a printer that was not ready.
struct PrintingStopped {};

class LabelProgram {
 public:
  explicit LabelProgram(LinePlatform& p, LabelOutcome* outcome = nullptr)
      : p_(p), con_(p.console), outcome_(outcome) {}
  // The dialogue, which ends by carrying out its request.
  int Run();
  int Print(const LabelRequest& request);

 private:
  std::string Ask(std::string_view prompt);
  // A whole number in [low, high]; other numbers beep and ask again, text
  // that is no number asks again.
  int AskNumber(std::string_view prompt, int low, int high);
  void ListDrive(char drive);
  // The labels across and the print positions, or a named sheet and the
  // place on it to start at.
  void AskLayout(LabelRequest& request);
  bool EscapePressed() { return con_.KeyWaiting() && con_.ReadWaitingKey() == kEscape; }
  int PrintOnSheets(ListFile& file, const LabelRequest& request, const SheetType& sheet);
  void Print(const std::string& line);
  // Ends the print job (the alignment pattern, or the labels).
  void EndJob();
  void PrintPlaced(const PlacedJob& job);
  // Says where the job just printed went, when the printer tells.
  void ShowDelivery();
  // Until the printer takes `step`; "Q" at the retry question gives up and
  // throws PrintingStopped.
  template <typename Step>
  void UntilReady(Step step);

  LinePlatform& p_;
  LineConsole& con_;
  LabelOutcome* outcome_;
  bool unattended_ = false;
};

std::optional<long> WholeNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.size() - i > 9) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  }
  long v = std::stol(std::string(text));
  return v;
}

std::string LineRule() { return std::string(39, '\xB0'); }

}  // namespace

std::string LabelProgram::Ask(std::string_view prompt) {
  con_.Write(prompt);
  std::string answer;
  if (!con_.ReadLine(&answer)) throw InputEnded{};
  return answer;
}

int LabelProgram::AskNumber(std::string_view prompt, int low, int high) {
  for (;;) {
    std::optional<long> n = WholeNumber(Ask(prompt));
    if (!n) continue;
    if (*n >= low && *n <= high) return static_cast<int>(*n);
    con_.Beep();
  }
}

void LabelProgram::ListDrive(char drive) {
  std::vector<std::string> names = p_.drives.ListFiles(drive);
  std::string row;
  for (const std::string& name : names) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::string entry = base + std::string(8 - base.size(), ' ') + "." + ext + std::string(3 - ext.size(), ' ');
    if (row.size() + 14 > 80) {
      con_.WriteLine(TrimTrailingBlanks(row));
      row.clear();
    }
    row += entry + "  ";
  }
  if (!row.empty()) con_.WriteLine(TrimTrailingBlanks(row));
}

void LabelProgram::AskLayout(LabelRequest& request) {
  SheetLayout& layout = request.layout;
  // A printer that draws on paper also takes a sheet's name here; no answer
  // that names one is a number of labels across.
  for (;;) {
    const std::string answer = Ask("How many labels across the page? ");
    const std::optional<long> n = WholeNumber(answer);
    if (n && *n >= 1 && *n <= kMaxAcross) {
      layout.across = static_cast<int>(*n);
      break;
    }
    const SheetType* sheet = p_.printer.draws_on_paper() ? FindSheet(answer) : nullptr;
    if (sheet) {
      request.sheet = sheet->name;
      request.first_place = AskNumber(
          "Start at which label of the first sheet (1-" + std::to_string(sheet->labels()) + ")? ", 1, sheet->labels());
      return;
    }
    if (n) con_.Beep();
  }
  for (;;) {
    con_.WriteLine("In which print position is");
    layout.first_column = AskNumber("   Column 1 of the first label? ", 1, 132);
    con_.WriteLine("In which print position is");
    layout.second_column = AskNumber("   Column 1 of the second label? ", layout.first_column + 1, 255);
    if (layout.width() >= 6 && layout.width() <= 99) return;
    con_.Beep();
  }
}

template <typename Step>
void LabelProgram::UntilReady(Step step) {
  // A printer that fails (out of paper, switched off, a full disk) is made
  // ready by the user and the same step is done again; or the user stops.
  for (;;) {
    try {
      step();
      return;
    } catch (const FileError& e) {
      // A printer that says why (a setting, a print command) is heard.
      if (dynamic_cast<const PrintJobRefused*>(&e)) con_.WriteLine(e.what());
      con_.WriteLine("Type 'Q' to stop printing, or");
      con_.WriteLine("Make output device ready, then");
      if (UpperCase(TrimBlanks(Ask("press [Enter]"))) == "Q") throw PrintingStopped{};
    }
  }
}

void LabelProgram::Print(const std::string& line) {
  UntilReady([&] { p_.printer.Write(line + "\r\n"); });
}

void LabelProgram::EndJob() {
  UntilReady([&] { p_.printer.Finish(); });
  ShowDelivery();
}

void LabelProgram::PrintPlaced(const PlacedJob& job) {
  UntilReady([&] { p_.printer.PrintPlaced(job); });
  ShowDelivery();
}

void LabelProgram::ShowDelivery() {
  const std::string note = p_.printer.TakeDeliveryNote();
  if (outcome_ != nullptr) outcome_->delivery_note = note;
  if (!note.empty()) con_.WriteLine(note);
}

int LabelProgram::Run() {
  for (int i = 0; i < 25; ++i) con_.Write("\n");
  for (const std::string& line : Banner()) con_.WriteLine(line);
  con_.Write("\n\n");

  std::string drive_answer = UpperCase(Ask("Which drive has Labels list file? "));
  char drive = drive_answer.empty() ? ' ' : drive_answer[0];
  con_.WriteLine(LineRule());
  try {
    ListDrive(drive);
  } catch (const FileError& e) {
    con_.WriteLine(std::string("Cannot list drive ") + drive + ": " + e.what());
    return 1;
  }
  con_.WriteLine(LineRule());
  con_.Write("\n");

  // The name as typed, then with the extension the report program gives a
  // labels list file; a name that still opens nothing is asked again, and an
  // empty answer ends the program.
  LabelRequest request;
  std::optional<ListFile> file;
  while (!file) {
    con_.WriteLine("What is the FileName of the");
    con_.WriteLine("  Labels list file? ");
    // File names are kept in upper case by every program of the system.
    const std::string name = UpperCase(TrimBlanks(Ask("  example:  ONEUP.LST     :")));
    con_.Write("\n");
    if (name.empty()) return 1;
    const std::string file_spec = std::string(1, drive) + ":" + name;
    try {
      file.emplace(p_.drives.ReadFile(file_spec));
      request.file = file_spec;
    } catch (const FileError& e) {
      if (name.find('.') == std::string::npos) {
        try {
          file.emplace(p_.drives.ReadFile(FileSpec(file_spec, kListExt)));
          request.file = FileSpec(file_spec, kListExt);
          break;
        } catch (const FileError&) {
        }
      }
      con_.WriteLine("Cannot open " + FileErrorText(e, file_spec));
      con_.Write("\n");
    }
  }

  int pitch = FindLabelPitch(*file);
  file->Rewind();
  con_.Write("\n");
  if (pitch == 0) {
    con_.WriteLine("How many print positions");
    con_.WriteLine("    from the top of one label");
    pitch = AskNumber("    to the top of the next label? ", 1, kMaxPitch);
  }
  request.layout.pitch = pitch;
  AskLayout(request);
  request.start_label = AskNumber("Start printing at which label # ? ", 1, 9999999);
  request.copies = AskNumber("How many copies? ", 1, 9999999);

  con_.WriteLine("Please make your printer ready.");
  for (;;) {
    con_.WriteLine("Type 'L' to print Labels, or");
    std::string answer(TrimBlanks(Ask("type 'A' to get an Alignment pattern:")));
    if (answer == "L" || answer == "l") break;
    if (answer == "A" || answer == "a") {
      LabelRequest alignment = request;
      alignment.job = LabelRequest::Job::kAlignment;
      Print(alignment);
    } else {
      con_.Beep();
    }
  }
  return Print(request);
}

int LabelProgram::Print(const LabelRequest& request) {
  // A print command that hangs is given up on with Escape, as printing is.
  ScopedWaitInterrupt escape(p_.printer, [this] { return EscapePressed(); });
  const SheetType* sheet = request.sheet.empty() ? nullptr : FindSheet(request.sheet);
  if (!request.sheet.empty() && !sheet) {
    con_.WriteLine("No label sheet is named " + request.sheet + ".");
    return 1;
  }
  if (request.job == LabelRequest::Job::kAlignment) {
    if (sheet) {
      PrintPlaced(TestSheet(*sheet));
    } else {
      Print(AlignmentPattern(request.layout));
      EndJob();
    }
    return 0;
  }
  std::optional<ListFile> file;
  try {
    file.emplace(p_.drives.ReadFile(request.file));
  } catch (const FileError& e) {
    con_.WriteLine("Cannot open " + FileErrorText(e, request.file));
    return 1;
  }
  if (sheet) return PrintOnSheets(*file, request, *sheet);

  SheetOutput out;
  out.escape_pressed = [this] { return EscapePressed(); };
  out.print_line = [this](const std::string& line) { Print(line); };
  int start_label = request.start_label;
  for (int copy = 1; copy <= request.copies; ++copy) {
    con_.WriteLine("Press (Esc) to stop printing");
    file->Rewind();
    PrintLabelCopy(*file, request.layout, start_label, out);
    start_label = 0;
    if (outcome_ != nullptr) ++outcome_->copies_printed;
  }
  EndJob();
  return 0;
}

int LabelProgram::PrintOnSheets(ListFile& file, const LabelRequest& request, const SheetType& sheet) {
  PlacedJob job;
  std::set<int> cut;
  int start_label = request.start_label, first_place = request.first_place;
  for (int copy = 1; copy <= request.copies; ++copy) {
    con_.WriteLine("Press (Esc) to stop printing");
    file.Rewind();
    // Each copy on sheets of its own; the start place is for the first.
    PutLabelsOnSheets(file, sheet, request.layout.pitch, start_label, first_place, [this] { return EscapePressed(); },
                      &job, &cut);
    start_label = 0;
    first_place = 1;
    if (outcome_ != nullptr) ++outcome_->copies_printed;
  }
  if (outcome_ != nullptr) outcome_->labels_cut = static_cast<int>(cut.size());
  if (!cut.empty()) con_.WriteLine("Labels cut to fit the sheet: " + std::to_string(cut.size()));
  PrintPlaced(job);
  return 0;
}

namespace {

// Runs `step` of the program, answering the ways it may end early.
template <typename Step>
int Guarded(LinePlatform& platform, Step step) {
  try {
    return step();
  } catch (const PrintingStopped&) {
    platform.printer.Abandon();
    platform.console.WriteLine("Printing stopped.");
    return 1;
  } catch (const InputEnded&) {
    platform.printer.Abandon();
    platform.console.WriteLine("");
    platform.console.WriteLine("KX-LABEL ended: the input closed before every question was answered.");
    return 1;
  }
}

}  // namespace

int KxLabel(LinePlatform& platform) {
  // Labels on continuous stock: the print positions are the user's own
  // calibration, so a printer that draws pages keeps the line printer's.
  platform.printer.set_line_placement(LinePlacement::kAsLinePrinter);
  LabelProgram program(platform);
  return Guarded(platform, [&] { return program.Run(); });
}

int PrintLabels(LinePlatform& platform, const LabelRequest& request, LabelOutcome* outcome) {
  platform.printer.set_line_placement(LinePlacement::kAsLinePrinter);
  LabelProgram program(platform, outcome);
  return Guarded(platform, [&] { return program.Print(request); });
}

}  // namespace kx
