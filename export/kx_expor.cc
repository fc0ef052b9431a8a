#include "export/kx_expor.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "common/database/access_code.h"
#include "common/shell/console_input.h"
#include "common/database/database_name.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/shell/program.h"
#include "common/shell/screen.h"
#include "export/database_export.h"
#include "export/export_formats.h"
#include "platform/files/database_lock.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"
#include "platform/text/text_charset.h"

namespace kx {

namespace {

constexpr int kListingFirstRow = 6;
constexpr int kListingLastRow = 20;
constexpr int kListingPitch = 14;
constexpr int kListingEntry = 12;  // "NAME    .HDR"

InputStyle ExportInputStyle() {
  InputStyle style;
  style.pause_text = " Press (ENTER):";
  return style;
}

// The drive or name answered leads to no database (drive not ready, no
// header there).
struct UnknownDatabaseError {
  std::string message = "ERROR IN FILE SPECIFICATION.";
};

class ExportProgram {
 public:
  ExportProgram(Platform& platform, ChainContext& context)
      : platform_(platform),
        console_(platform.console),
        ctx_(context),
        input_(platform.console, context.pending_keys, context.smart_keys) {
    input_.style = ExportInputStyle();
  }

  ProgramExit Run();

 private:
  void StartUp();
  void ChooseDatabase();
  char AskDatabaseDrive();
  std::string AskDatabaseName(char drive);
  void ShowDatabases(const std::vector<std::string>& names);
  bool OpenChosenDatabase();
  bool ExportOnce();
  void ShowFailure(const FileError& error);
  ProgramExit HandBack();

  Platform& platform_;
  Console& console_;
  ChainContext& ctx_;
  ConsoleInput input_;
  int width_ = 80;
  std::string handed_database_;
  std::string db_;  // the database being exported, once settled
  OpenedDatabase database_;
  bool return_to_menu_ = false;
};

ProgramExit ExportProgram::Run() {
  StartUp();
  for (;;) {
    try {
      if (db_.empty()) ChooseDatabase();
      if (ExportOnce()) return HandBack();
    } catch (const EscapePressed&) {
      if (!return_to_menu_) return HandBack();
      return_to_menu_ = false;
    }
  }
}

void ExportProgram::StartUp() {
  handed_database_ = ctx_.database;
  ctx_.record_length = static_cast<int16_t>(std::abs(static_cast<int>(ctx_.record_length)));
  // Started without a context (from the utilities program) every item is
  // zero: the screen is then 80 columns, 7 on 0.
  const bool has_context = ctx_.screen_width != 0;
  width_ = ctx_.screen_width == 40 ? 40 : 80;
  console_.SetMode(width_);
  SetColours(console_, has_context ? ctx_.foreground : 7, has_context ? ctx_.background : 0);
  ClearScreen(console_);
}

void ExportProgram::ChooseDatabase() {
  for (;;) {
    try {
      const char drive = AskDatabaseDrive();
      const std::string name = AskDatabaseName(drive);
      db_ = std::string(1, drive) + ":" + name;
      if (OpenChosenDatabase()) return;
      db_.clear();
    } catch (const UnknownDatabaseError& e) {
      db_.clear();
      input_.Message(e.message);
    }
  }
}

char ExportProgram::AskDatabaseDrive() {
  const char drive = input_.AskDrive("Which drive has input Database:");
  std::vector<std::string> names;
  try {
    names = platform_.drives.List(drive, "HDR");
  } catch (const FileError&) {
    throw UnknownDatabaseError{};
  }
  if (names.empty()) throw UnknownDatabaseError{};
  ShowDatabases(names);
  return drive;
}

std::string ExportProgram::AskDatabaseName(char drive) {
  const std::string name = input_.AskDatabaseName("Name of Database:");
  bool exists = false;
  try {
    exists = platform_.drives.Exists(FileSpec(std::string(1, drive) + ":" + name, kHeaderExt));
  } catch (const FileError&) {
  }
  if (!exists) throw UnknownDatabaseError{};
  ShowDatabases({name});
  return name;
}

// The names of the databases from row 6, as many to a row as fit, each in a
// slot of twelve characters (name, then the blanks where its extension was).
void ExportProgram::ShowDatabases(const std::vector<std::string>& names) {
  const std::string blank_row(static_cast<size_t>(width_), ' ');
  for (int row = kListingFirstRow; row <= kListingLastRow; ++row) WriteAt(console_, row, 1, blank_row);
  const int per_row = (width_ - kListingEntry) / kListingPitch + 1;
  for (size_t i = 0; i < names.size(); ++i) {
    const int row = kListingFirstRow + static_cast<int>(i) / per_row;
    if (row > kListingLastRow) break;
    WriteAt(console_, row, static_cast<int>(i) % per_row * kListingPitch + 1, FitToLength(names[i], kListingEntry));
  }
}

// Held as a reader until the program ends; the database handed over keeps
// the lock it came with. The code check, for every database: the header
// read (unscrambled with the typed code in a protected one) must give field
// lengths of 1 to 65. False, the user told why, to ask for a database again.
bool ExportProgram::OpenChosenDatabase() {
  database_ = OpenDatabase(platform_.drives, platform_.locks, db_, LockMode::kShared, [this] {
    ScrambleKey key;
    if (IsProtectedName(db_)) {
      std::string code = EnterAccessCode(console_, "Access code:", 65);
      key = DeriveKey(code);
      WipeString(code);
    }
    return key;
  });
  switch (database_.refusal) {
    case OpenRefusal::kNone: break;
    case OpenRefusal::kInUse:
      console_.Beep();
      input_.Message(RefusalMessage(database_));
      return false;
    case OpenRefusal::kWrongCode:
    case OpenRefusal::kDamaged:
      input_.Message("Incorrect security code.");
      return false;
    case OpenRefusal::kMissing: throw UnknownDatabaseError{};
    case OpenRefusal::kUnreadable:
    case OpenRefusal::kLockUnusable:
    case OpenRefusal::kUnfinishedChange:
    case OpenRefusal::kReadOnly: throw UnknownDatabaseError{RefusalMessage(database_)};
  }
  const Layout& layout = database_.layout;
  ctx_.field_count = static_cast<int16_t>(layout.field_count());
  ctx_.record_length = static_cast<int16_t>(layout.record_length);
  ctx_.entry_size = static_cast<int16_t>(layout.entry_size);
  for (size_t i = 1; i < ctx_.field_lengths.size(); ++i) {
    ctx_.field_lengths[i] = static_cast<int16_t>(i <= layout.fields.size() ? layout.fields[i - 1].length : 0);
  }
  return true;
}

ExportFormat FormatOfKey(char key) {
  switch (key) {
    case 'M': return ExportFormat::kMailMerge;
    case 'V': return ExportFormat::kVisiCalc;
    case 'D': return ExportFormat::kDif;
    case 'C': return ExportFormat::kCsv;
    default: return ExportFormat::kText;
  }
}

// The format menu, the writing and the closing pause. True when the file is
// written and the user pressed Enter at the end; false to show the menu again.
bool ExportProgram::ExportOnce() {
  // Shown again after an Escape, the menu replaces what the last run left
  // below the listing (the count moved the screen up a row).
  const std::string blank_row(static_cast<size_t>(width_), ' ');
  for (int row = kListingLastRow + 2; row <= 24; ++row) WriteAt(console_, row, 1, blank_row);
  WriteAt(console_, 23, 1, "Export to MailMerge, Visicalc,");
  WriteAt(console_, 24, 1, "   Dif, Text-editor, or Csv: ");
  const ExportFormat format = FormatOfKey(input_.Ask(
      InputRequest{.prompt = "(M,V,D,T,C):", .allowed = "MMmmVVvvDDddTTttCCcc", .min = 1, .max = 1, .upper = true})[0]);
  return_to_menu_ = true;
  const char drive = input_.AskDrive("Which drive for output file:");
  ExportRequest request;
  request.format = format;
  request.file = ExportFileName(db_, drive, format);
  request.charset = platform_.text_charset;
  const std::string& file = request.file;

  ExportOrder order;
  try {
    if (format == ExportFormat::kDif) {
      order = ReadExportOrder(platform_.drives, db_, database_.layout, database_.key, ExportRecordLimit(format));
      const int count = static_cast<int>(order.records.size());
      ctx_.record_count = static_cast<int16_t>(count);
      // Written as a line of its own: the screen moves up and the count
      // stays in sight above the next question.
      WriteAt(console_, 25, 1, "FOUND" + InlineNumber(count) + "RECORDS");
      console_.NewLine();
    }
    if (format != ExportFormat::kText) input_.Message("Put output disk in " + std::string(1, drive) + ": &");
    WriteAt(console_, 10, width_ / 2 - 7, "Processing...");
    if (format != ExportFormat::kDif) {
      order = ReadExportOrder(platform_.drives, db_, database_.layout, database_.key, ExportRecordLimit(format));
    }
    request.cell_file_count = ctx_.record_count;
    RunExport(platform_.drives, database_, request, order);
  } catch (const FileError& error) {
    ShowFailure(error);
    return false;
  }

  WriteAt(console_, 24, 1, blank_row);
  WriteAt(console_, 24, 1, "File " + file + " is created.");
  if (order.left_out > 0) {
    // Only so many rows fit in the format: say what is missing rather than
    // let the file pass for the whole database.
    WriteAt(console_, 23, 1, blank_row);
    WriteAt(console_, 23, 1, "Only" + NumberText(ExportRecordLimit(format)) + " records fit this format.");
  }
  input_.Message("");
  return true;
}

// The database is never written, so a failure leaves it as it was; the output
// file is written whole or not at all.
void ExportProgram::ShowFailure(const FileError& error) {
  console_.Beep();
  const std::string blank_row(static_cast<size_t>(width_), ' ');
  WriteAt(console_, 24, 1, blank_row);
  WriteAt(console_, 24, 1, error.what());
  input_.Message("File not created.");
}

ProgramExit ExportProgram::HandBack() {
  ctx_.record_length = static_cast<int16_t>(-std::abs(static_cast<int>(ctx_.record_length)));
  ctx_.database = handed_database_;
  ClearScreen(console_);
  WriteAt(console_, 12, width_ / 2 - 13, "Transferring to KX-Base...");
  return ProgramExit{.target = kBaseProgram};
}

}  // namespace

ProgramExit RunKxExpor(Platform& platform, ChainContext& context) {
  ExportProgram program(platform, context);
  return program.Run();
}

}  // namespace kx
