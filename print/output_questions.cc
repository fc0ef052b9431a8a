/*
 * Asks on the console where the output goes and stores every answer in the request, opening the
 * output on the way. The device comes first and decides what follows: the printer is opened and
 * offered alignment patterns, the screen is only opened, and the disk leads on to the kind of
 * output, its drive and name, and a code for a protected name. The title and subtotal questions
 * come last, with the output already open, and are put only while the request's kind is still a
 * report. Answers that cannot be used are asked again in loops.
 */
#include "print/output_questions.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/database/access_code.h"
#include "common/shell/chain_context.h"
#include "common/shell/form_position.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/shell/screen.h"
#include "platform/files/file_error.h"
#include "print/format_definition.h"

namespace kx {

namespace {

constexpr int kAccessCodeDots = 69;

// Compares drive and name together, ignoring case. The sizes must be compared first because
// std::equal reads as many characters of b as a has. The casts matter too: toupper is undefined
// for a negative char.
bool SameDatabase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The format's items, as the new lengths are chosen for its fields.
void ShowCloneItems(PrintSession& s, const ReportFormat& format) {
  ClearScreen(s.console);
  for (size_t i = 0; i < format.items.size(); ++i) {
    const FormatItem& item = format.items[i];
    // Items count from 1: item 1 on row 3, item 22 on row 2 of the second column.
    const int row = static_cast<int>((i + 1) % 22) + 2;
    const int column = static_cast<int>((i + 1) / 22) * 40 + 1;
    // Columns only grow with the item number, so once one starts past the right edge all later
    // items would too. With a width of 80, item 44 would start at column 81 and ends the list.
    if (column > s.width()) break;
    std::string shown;
    switch (item.kind) {
      case ItemKind::kText: shown = item.stored; break;
      case ItemKind::kRecordNumber: shown = "*"; break;
      // A field item counts fields from 1, the field list from 0.
      case ItemKind::kField: shown = s.fields()[static_cast<size_t>(item.number - 1)].name; break;
      // For the remaining kinds the number in the stored text is shown with its sign turned: -5
      // appears as ">5".
      default: shown = ">" + std::to_string(-static_cast<long>(NumericValue(item.stored))); break;
    }
    // At most 39 of the 40 columns are used, which keeps a blank between neighbours. On a narrower
    // screen the text is cut sooner: width 60 and column 41 leave 19 characters. The break above
    // ensures the count is never negative.
    WriteAt(s.console, row, column, shown.substr(0, static_cast<size_t>(std::min(39, s.width() - column))));
  }
}

// Fills new_lengths with one length per database field, in field order. It starts from the present
// lengths, so the list is complete even when the user changes nothing or stops early with an empty
// answer.
void AskNewLengths(PrintSession& s, PrintRequest& request) {
  ConsoleInput& in = s.input;
  std::vector<int>& lengths = request.new_lengths;
  lengths.clear();
  for (const FieldDef& f : s.fields()) lengths.push_back(f.length);
  if (in.AskYesNo("Change any field lengths? (Y or N):") == 'N') return;
  ShowCloneItems(s, request.format);
  for (;;) {
    const std::string answer =
        in.Ask(InputRequest{.prompt = "Which field to change:", .allowed = std::string(kAnyCharacter), .max = 12});
    if (answer.empty()) return;
    const int f = FindField(s.fields(), answer);
    if (f < 0) {
      s.console.Beep();
      continue;
    }
    // Being a reference, this shows an earlier change as the "old" length when the same field is
    // chosen again.
    int& length = lengths[static_cast<size_t>(f)];
    for (;;) {
      const std::string typed = in.Ask(InputRequest{
          .prompt = "OLD LENGTH=" + NumberText(length) + ". NEW LENGTH:", .allowed = "09", .min = 1, .max = 2});
      // The question takes only one or two digits, so stoi has a number to read and cannot
      // overflow; 0 and 66 to 99 are left for the test below.
      const int n = std::stoi(typed);
      // A field of no characters or of more than 65 makes a header no
      // program reads.
      if (n >= 1 && n <= kMaxFieldLength) {
        length = n;
        break;
      }
      s.console.Beep();
    }
  }
}

// Settles the kind, then loops over drive and name until an output has been opened. Every refusal
// in the second loop goes back to the drive question, while the kind and any new lengths stay as
// answered.
void AskDiskOutput(PrintSession& s, PrintRequest& request, ReportOutput& o) {
  ConsoleInput& in = s.input;
  for (;;) {
    const std::string kind = in.Ask(InputRequest{
        .prompt = "Clone, Labels, or Report (C,L,R):", .allowed = "CCccLLllRRrr", .min = 1, .max = 1, .upper = true});
    // L and R both leave here without touching request.kind, which keeps the value it came in
    // with.
    if (kind != "C") break;
    // Refused before anything is asked or written: no program would read
    // the header of such a clone.
    if (std::optional<std::string> problem = CloneProblem(request.format, s.fields())) {
      in.Message(*problem);
      continue;
    }
    request.kind = PrintKind::kClone;
    AskNewLengths(s, request);
    break;
  }
  const bool clone = request.kind == PrintKind::kClone;
  for (;;) {
    const char drive = in.Ask(InputRequest{
        .prompt = "WHICH DRIVE FOR OUTPUT (A-F):", .allowed = "AFaf", .min = 1, .max = 1, .upper = true})[0];
    const std::string name = in.Ask(
        InputRequest{.prompt = "Name for output file:", .allowed = "azAZ09!!", .min = 1, .max = 8, .upper = true});
    request.output_name = std::string(1, drive) + ":" + name;
    // The open database is read while its clone is written.
    if (clone && SameDatabase(request.output_name, s.ctx.database)) {
      in.Message(request.output_name + " is open: its clone needs another name.");
      continue;
    }
    if (clone) {
      // A clone replaces whatever database had its name: held as a writer
      // from here until the program ends.
      const OpenedDatabase claim = ClaimDatabase(s.platform.drives, s.platform.locks, request.output_name);
      if (claim.refusal == OpenRefusal::kInUse) s.console.Beep();
      // The claim is tested before OpenOutput, so a refused name opens nothing.
      if (!claim.ok()) {
        in.Message(RefusalMessage(claim));
        continue;
      }
    }
    try {
      OpenOutput(s, request, o);
      break;
    } catch (const FileError& e) {
      in.Message(e.what());
    }
  }
  // Asked only once the output is open, so OpenOutput runs before this key exists. The request
  // keeps the derived key, and the typed code is wiped.
  if (request.output_name.back() == '!') {
    std::string code = EnterAccessCode(s.console, "New access code:", kAccessCodeDots);
    request.new_key = DeriveKey(code);
    WipeString(code);
  }
}

void OfferAlignmentPattern(PrintSession& s, const ReportFormat& format, ReportOutput& o) {
  ClearScreen(s.console);
  WriteAt(s.console, kScreenRows - 1, 1, "Please setup your printer.");
  while (s.input.AskYesNo("Shall I print an alignment pattern?") != 'N') {
    // A format without width has nothing to print as a pattern, so the question is simply put
    // again.
    if (format.report_width < 1) continue;
    o.out->Write(std::string(static_cast<size_t>(format.report_width), 'X'));
    o.out->EndLine();
    // Each pattern is a print job of its own, so it comes out at once.
    o.out->EndPrintJob();
    const std::string note = s.platform.printer.TakeDeliveryNote();
    if (!note.empty()) {
      // The row is blanked first, or the tail of a longer earlier note would remain behind a
      // shorter one.
      WriteAt(s.console, kScreenRows - 2, 1, std::string(static_cast<size_t>(s.width() - 1), ' '));
      WriteAt(s.console, kScreenRows - 2, 1, note);
    }
  }
}

// Returns the field's number counted from 1, leaving 0 to mean no subtotals. FindField counts from
// 0, so the third field is found as 2, marked at form position 3 and returned as 3.
int AskSubtotalField(PrintSession& s) {
  for (;;) {
    ShowFieldNames(s);
    WriteAt(s.console, kScreenRows - 1, 1, "Field to trigger subtotals, or");
    const std::string answer = s.input.Ask(
        InputRequest{.prompt = "press [Enter] for no subtotals:", .allowed = std::string(kAnyCharacter), .max = 12});
    if (answer.empty()) return 0;
    const int f = FindField(s.fields(), answer);
    if (f >= 0) {
      WriteAt(s.console, FormRow(f + 1), LabelColumn(f + 1) + 13, std::string(1, static_cast<char>(kFieldMarker)));
      return f + 1;
    }
    s.console.Beep();
  }
}

}  // namespace

void AskOutput(PrintSession& s, PrintRequest& request, ReportOutput& output) {
  const std::string device = s.input.Ask(InputRequest{.prompt = "List on Printer,Screen,or Disk(P,S,D):",
                                                      .allowed = "PPppSSssDDdd",
                                                      .min = 1,
                                                      .max = 1,
                                                      .upper = true});
  if (device == "P") {
    request.output = OutputKind::kPrinter;
    OpenOutput(s, request, output);
    OfferAlignmentPattern(s, request.format, output);
  } else if (device == "S") {
    request.output = OutputKind::kScreen;
    OpenOutput(s, request, output);
  } else {
    request.output = OutputKind::kDisk;
    AskDiskOutput(s, request, output);
  }
  // Clones and labels end here: neither gets a title or subtotals.
  if (request.kind != PrintKind::kReport) return;
  if (request.output != OutputKind::kScreen && request.format.title.empty()) AskTitle(s, request.format);
  request.subtotal_field = AskSubtotalField(s);
}

}  // namespace kx
