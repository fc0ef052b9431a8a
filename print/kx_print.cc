/*
 * Runs the report program's dialogue as a loop: StartUp opens the handed-over database and fills
 * the session s_, ReportCycle asks the questions and prints, and ClosingMenu decides what follows.
 * The session is passed to the format, output, selection and printing functions, so they work on
 * the same console, files and layout. Escape arrives as the exception EscapePressed and is caught
 * in Run, which closes the output before the menu appears. Whatever leaves for another program
 * goes through HandOver, which puts the chain context back into its handed-over form.
 */
#include "print/kx_print.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/shell/console_input.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/shell/program.h"
#include "common/shell/screen.h"
#include "platform/files/database_lock.h"
#include "platform/files/file_error.h"
#include "print/format_definition.h"
#include "print/output_questions.h"
#include "print/print_session.h"
#include "print/record_selection.h"
#include "print/report_format.h"
#include "print/report_output.h"

namespace kx {

namespace {

// Pairs of first and last character: A to Z, a to z and 0 to 9. The allowed strings of the
// one-letter questions are built the same way, with each letter doubled.
constexpr std::string_view kFormatNameChars = "AZaz09";
constexpr int kFormatListRow = 11;

class PrintProgram {
 public:
  PrintProgram(Platform& platform, ChainContext& context) : s_(platform, context) {
    s_.input.style.clear_instruction_row = true;
  }

  ProgramExit Run();

 private:
  // What StartUp found. Run turns each refusal into a message on the screen, except kUnreadable,
  // whose text goes out as the exit's error.
  enum class Start { kReady, kNoDatabase, kWrongCode, kInUse, kUnreadable };

  Start StartUp();
  void ReportCycle();
  // Sets *loaded to true only when the format came from a file; ReportCycle then skips the offer
  // to save it.
  ReportFormat ChooseFormat(bool* loaded);
  std::optional<ReportFormat> LoadFormat(const std::string& name);
  void ShowFormat(const ReportFormat& format);
  void OfferToSave(const ReportFormat& format);
  char ClosingMenu();
  ProgramExit HandOver(const std::string& program, const std::string& shown_name);
  void EndWithMessage(std::string_view text);
  // The first two characters of the database name are the drive and its colon, so A:CLIENTS and
  // SALES give A:SALES.RPT.
  std::string FormatFile(const std::string& name) const {
    return s_.ctx.database.substr(0, 2) + name + ".RPT";
  }

  // Its ctx is the caller's context, so what StartUp and HandOver store there is seen by the
  // program that runs next.
  PrintSession s_;
  // The count as it arrived, kept apart from the session's own count so that HandOver gives back
  // the same number.
  int received_record_count_ = 0;
  std::string start_problem_;  // kUnreadable: the lock file and what is wrong
  // The output of the current cycle; closed at the closing menu, also when
  // Escape abandoned the cycle.
  ReportOutput output_;
};

ProgramExit PrintProgram::Run() {
  // The outer try covers start-up, every cycle and the hand-over; the inner ones catch only
  // Escape, so a FileError passes through them to the end of Run.
  try {
    switch (StartUp()) {
      case Start::kNoDatabase:
        EndWithMessage("KX-PRINT is reached from KX-BASE with the LIS command.");
        return ProgramExit{};
      case Start::kWrongCode:
        EndWithMessage("Incorrect access code.");
        return ProgramExit{};
      case Start::kInUse:
        s_.console.Beep();
        EndWithMessage(InUseMessage(s_.ctx.database));
        return ProgramExit{};
      case Start::kUnreadable: return ProgramExit{.error = start_problem_};
      case Start::kReady: break;
    }
    for (;;) {
      try {
        ReportCycle();
      } catch (const EscapePressed&) {
        // The flag is never reset here, so from the second cycle on Escape at the format question
        // leads to the menu and no longer leaves the program.
        if (!s_.first_question_answered) return HandOver(kBaseProgram, "KX-Base");
        // The cycle is abandoned wherever it stood.
        s_.console.set_attr(NormalAttr(s_.ctx.foreground, s_.ctx.background));
      }
      // Reached after a finished cycle and after an abandoned one alike, which is why the output
      // is a member and not a local of ReportCycle.
      CloseOutput(s_, output_);
      char choice = 0;
      // Zero means no answer yet: Escape at the menu leaves it at zero and the menu is asked
      // again.
      while (choice == 0) {
        try {
          choice = ClosingMenu();
        } catch (const EscapePressed&) {
          s_.console.set_attr(NormalAttr(s_.ctx.foreground, s_.ctx.background));
        }
      }
      switch (choice) {
        case 'S': return HandOver(kSortProgram, "KX-SORT");
        case 'F': return HandOver(kBaseProgram, "KX-BASE");
        case 'Q':
          s_.index_file.Close();
          s_.data_file.Close();
          ClearScreen(s_.console);
          return ProgramExit{};
        default: break;  // L: another report
      }
    }
  } catch (const FileError& e) {
    // A file or device error nobody answers ends the program with its message.
    s_.index_file.Close();
    s_.data_file.Close();
    return ProgramExit{.error = e.what()};
  }
}

// Escape counts as Enter here; without the catch it would leave Run, which has no handler for it
// around StartUp.
void PrintProgram::EndWithMessage(std::string_view text) {
  ClearScreen(s_.console);
  try {
    s_.input.Message(text);
  } catch (const EscapePressed&) {
  }
  ClearScreen(s_.console);
}

// The order matters: the printer control file gives the screen width, the mode is set from it, and
// only then is the database opened. The first refusals return before anything is copied into the
// session. The index is loaded last, once the access code has proved right.
PrintProgram::Start PrintProgram::StartUp() {
  ChainContext& ctx = s_.ctx;
  s_.line_counter = 1;
  s_.printer = ReadPrinterControl(s_.platform.drives, /*bytes_checked=*/true);
  // Any width other than 40 is taken as 80.
  const int width = s_.printer.screen_width == 40 ? 40 : 80;
  s_.console.SetMode(width);
  // Reports only read the database (a chain from the main program already
  // holds its writer's lock, which serves).
  const OpenedDatabase opened = OpenHandedDatabase(s_.platform.drives, s_.platform.locks, ctx, LockMode::kShared);
  switch (opened.refusal) {
    case OpenRefusal::kMissing:
    case OpenRefusal::kDamaged: return Start::kNoDatabase;
    case OpenRefusal::kInUse: return Start::kInUse;
    case OpenRefusal::kUnreadable:
    case OpenRefusal::kLockUnusable:
    case OpenRefusal::kUnfinishedChange:
    case OpenRefusal::kReadOnly:
      start_problem_ = RefusalMessage(opened);
      return Start::kUnreadable;
    // A wrong code does not return here: the layout and colours are still taken over, so that its
    // message appears on a screen in the database's colours.
    case OpenRefusal::kWrongCode:
    case OpenRefusal::kNone: break;
  }
  s_.layout = opened.layout;
  ctx.screen_width = static_cast<int16_t>(width);
  // Positive while the program runs; HandOver stores it negated.
  ctx.record_length = static_cast<int16_t>(s_.layout.record_length);
  s_.record_count = ctx.record_count;
  received_record_count_ = ctx.record_count;
  s_.key = opened.key;
  SetColours(s_.console, ctx.foreground, ctx.background);
  ClearScreen(s_.console);
  // A key that does not read the header back would show every record as
  // garbage.
  if (opened.refusal == OpenRefusal::kWrongCode) {
    s_.console.Beep();
    return Start::kWrongCode;
  }
  s_.LoadIndex();
  return Start::kReady;
}

void PrintProgram::ReportCycle() {
  ClearScreen(s_.console);
  // Starts from a fresh output so that nothing of the previous cycle's carries over.
  output_ = ReportOutput{};
  ReportOutput& output = output_;
  const DateTime now = s_.platform.clock.Now();
  char time[8];
  // The remainders keep each number to two digits, 9:05 giving 09:05, so the text fits the eight
  // bytes even with a sign before each number.
  std::snprintf(time, sizeof time, "%02d:%02d", now.hour % 100, now.minute % 100);
  output.start_time = time;

  PrintRequest request;
  bool loaded = false;
  request.format = ChooseFormat(&loaded);
  ReportFormat& format = request.format;
  if (!loaded) OfferToSave(format);
  if (format.label_mode) {
    // Set before the question, so the width of the widest line holds for both answers, labels or
    // report.
    format.report_width = format.widest_line;
    const std::string answer = s_.input.Ask(
        InputRequest{.prompt = "Labels or Report (L or R):", .allowed = "LLllRRrr", .min = 1, .max = 1, .upper = true});
    if (answer == "R") format.label_mode = false;
  }
  request.kind = format.label_mode ? PrintKind::kLabels : PrintKind::kReport;
  AskOutput(s_, request, output);
  // A format without items has nothing to select records for, so the question is left out.
  if (!format.items.empty()) request.selection = AskSelection(s_);
  // A clone that cannot be made is told to the user and the cycle ends normally, so the closing
  // menu follows.
  try {
    RunPrint(s_, request, output);
  } catch (const CloneNotMade& e) {
    s_.input.Message(e.what());
  }
}

ReportFormat PrintProgram::ChooseFormat(bool* loaded) {
  *loaded = false;
  ClearScreen(s_.console);
  std::vector<std::string> names;
  try {
    names = s_.platform.drives.List(s_.ctx.database[0], "RPT");
  } catch (const FileError&) {
    // A drive that cannot be listed has no formats to offer.
  }
  if (!names.empty()) {
    // Names stand 14 columns apart: five to a row on 80 columns, two on 40. On 80 columns the
    // eighth name (i = 7) lands in row 12, column 29.
    const int per_row = s_.width() / 14;
    for (size_t i = 0; i < names.size(); ++i) {
      const int row = kFormatListRow + static_cast<int>(i) / per_row;
      // Names beyond the last row are not shown but can still be typed, since LoadFormat reads the
      // file by its name.
      if (row > 23) break;  // the question rows stay free
      WriteAt(s_.console, row, static_cast<int>(i) % per_row * 14 + 1, names[i]);
    }
    const std::string name = s_.input.AskWithPause("Which format, or", std::string(kFormatNameChars), 8, true);
    // Set for an empty answer too. Without any stored format this line is not reached, and the
    // definition screen asks the first question.
    s_.first_question_answered = true;
    if (!name.empty()) {
      if (std::optional<ReportFormat> format = LoadFormat(name)) {
        *loaded = true;
        return std::move(*format);
      }
    }
  }
  return DefineFormat(s_);
}

// Returns nothing both for a file that cannot be read and for one that does not suit this
// database; ChooseFormat then opens the definition screen. Only the second case shows a message.
std::optional<ReportFormat> PrintProgram::LoadFormat(const std::string& name) {
  const std::string file = FormatFile(name);
  std::string bytes;
  try {
    bytes = s_.platform.drives.ReadFile(file, kMaxFormatFileBytes);
  } catch (const FileError&) {
    // Missing, unreadable or larger than any format: a new format is built
    // instead.
    return std::nullopt;
  }
  ReportFormat format = ParseFormatFile(bytes);
  // Must come before MeasureFormat and ShowFormat: ShowFormat uses the field numbers as indexes
  // without checking them. A format made for a larger database may name field 7 where there are 3.
  if (std::optional<std::string> problem = FormatProblem(format, s_.layout.field_count())) {
    ClearScreen(s_.console);
    WriteAt(s_.console, 10, 1, file + " cannot be used here:");
    WriteAt(s_.console, 11, 1, "it " + *problem + ".");
    s_.input.Message("");
    return std::nullopt;
  }
  MeasureFormat(format, s_.fields());
  ShowFormat(format);
  return format;
}

// Writes the items in the notation of the definition screen; a stored -3 appears as >3 and a line
// break also starts a new row. Needs a format that passed FormatProblem.
void PrintProgram::ShowFormat(const ReportFormat& format) {
  Console& con = s_.console;
  ClearScreen(con);
  con.Locate(10, 1);
  con.Write(format.option_codes + format.title);
  con.NewLine();
  for (const FormatItem& item : format.items) {
    switch (item.kind) {
      case ItemKind::kField: con.Write(s_.fields()[static_cast<size_t>(item.number - 1)].name + " "); break;
      case ItemKind::kRecordNumber: con.Write("* "); break;
      case ItemKind::kBackspace: con.Write("<"); break;
      case ItemKind::kBlanks: con.Write(">" + std::to_string(item.number) + " "); break;
      case ItemKind::kLineBreak:
        con.Write("/ ");
        con.NewLine();
        break;
      case ItemKind::kText:
      case ItemKind::kTab:
      case ItemKind::kComputed: con.Write(item.stored + " "); break;
    }
  }
}

void PrintProgram::OfferToSave(const ReportFormat& format) {
  if (s_.input.AskYesNo("Save this report format?") == 'N') return;
  std::string name;
  for (;;) {
    name = s_.input.AskDatabaseName("Name for this format:");
    // The format question takes no "!": a format of such a name could never
    // be loaded again.
    if (name.find('!') == std::string::npos) break;
    s_.console.Beep();
  }
  // An existing format of that name is replaced without a question.
  s_.platform.drives.WriteFileAtomic(FormatFile(name), FormatFileText(format));
}

char PrintProgram::ClosingMenu() {
  Console& con = s_.console;
  // Below whatever the report left: an empty line, then the menu, above the
  // two question rows.
  int menu_row = con.cursor_row() + (con.cursor_col() > 1 ? 1 : 0) + 1;
  // Each scroll moves the report up one row along with the menu. From row 24, column 1, the menu
  // would fall on row 25, so two scrolls bring it to 23 with the empty line kept above it.
  for (; menu_row > 23; --menu_row) con.ScrollUp();
  WriteAt(con, menu_row, 1, "(L)List (S)Sort (F)kx-Base (Q)Quit");
  return s_.input.Ask(InputRequest{
      .prompt = "Enter L,S,F, or Q:", .allowed = "LLllSSssFFffQQqq", .min = 1, .max = 1, .upper = true})[0];
}

// Leaves the context as the next program expects it: the negative record length marks a hand-over,
// so 24 is stored as -24. The files are closed before the exit names the target.
ProgramExit PrintProgram::HandOver(const std::string& program, const std::string& shown_name) {
  s_.ctx.record_length = static_cast<int16_t>(-s_.layout.record_length);
  s_.ctx.record_count = static_cast<int16_t>(received_record_count_);
  s_.index_file.Close();
  s_.data_file.Close();
  ClearScreen(s_.console);
  WriteAt(s_.console, 12, s_.width() / 2 - 13, "Transferring to " + shown_name + "...");
  return ProgramExit{.target = program};
}

}  // namespace

ProgramExit RunKxPrint(Platform& platform, ChainContext& context) {
  // A print command that hangs is given up on with Escape.
  ScopedWaitInterrupt escape(platform.printer, [&platform] { return EscapeWaiting(platform.console); });
  // Declared after the interrupt guard and so destroyed before it; Escape can break a printer wait
  // for as long as the program exists.
  PrintProgram program(platform, context);
  return program.Run();
}

}  // namespace kx
