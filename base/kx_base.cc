/*
 * Runs the database program as a small state machine: a step does its work and returns the step to
 * follow, until one returns kEnd. A fresh start passes from StartUp through ChooseDatabase, with
 * DefineDatabase for a new name, to Load and then Menu, which calls the command functions on the
 * shared session. Escape and file errors travel as exceptions and become steps in Run, where
 * selection_state tells how far the user has got. The chain context carries the database name,
 * access code and record_length between programs, and a negative record_length asks for a load
 * without questions.
 */
#include "base/kx_base.h"

#include "base/base_session.h"
#include "base/commands.h"
#include "base/record_form.h"
#include "common/database/access_code.h"
#include "common/database/database_name.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/database/printer_control.h"
#include "common/shell/screen.h"
#include "common/database/smart_key_file.h"
#include "platform/files/database_lock.h"
#include "platform/files/file_error.h"
#include "platform/files/file_extensions.h"

namespace kx {

// Each line fits a 40-column screen as well, centred.
const char* const kStartupNotice[] = {
    "KX-BASE",
    "A database manager for one person",
    "Fields, records, reports, labels,",
    "sorting, copies and exports",
    nullptr,
};

namespace {

// Read in pairs of lowest and highest character, as "09" is for the digits: space to &, * alone, 0
// to 9, and ? to 0xFE. A comma, full stop or colon is therefore refused in a field name.
constexpr std::string_view kFieldNameChars = " &**09?\xFE";

enum class Step { kStartUp, kDriveQuestion, kLoad, kMenu, kEnd };

class KxBase {
 public:
  KxBase(Platform& platform, ChainContext& context) : s_(platform, context) {}

  ProgramExit Run();

 private:
  Step StartUp();
  Step ChooseDatabase();
  Step DefineDatabase();
  Step Load();
  Step Refused(const OpenedDatabase& opened);
  Step Menu();
  void ShowNotice();
  void TakeAccessCode();
  void EndClean();

  BaseSession s_;
  // Set when Load finds the database missing, so that the StartUp after it leaves out the notice;
  // a restart from the menu clears it.
  bool after_failed_load_ = false;
  // What Run returns: left as made on an Escape, given an error text by a failed load or file
  // error, or replaced by the exit a command left in s_.exit.
  ProgramExit ending_;
};

// The try stands inside the loop, so an exception thrown deep in a question or command ends only
// the current step, and the handlers choose the next one.
ProgramExit KxBase::Run() {
  s_.input.function_words = std::string(kFunctionKeyWords);
  // Shows the command word at the upper right, from column 76 on 80 columns or 36 on 40. It is
  // empty during start-up and at the menu's own question, so nothing is drawn there.
  s_.input.before_prompt = [this] {
    if (!s_.command_word.empty()) WriteAt(s_.console, 1, s_.width() - 4, s_.command_word);
  };
  s_.input.code255_action = [this] { PrintQuickLabel(s_); };

  Step step = Step::kStartUp;
  while (step != Step::kEnd) {
    try {
      switch (step) {
        case Step::kStartUp: step = StartUp(); break;
        case Step::kDriveQuestion: step = ChooseDatabase(); break;
        case Step::kLoad: step = Load(); break;
        case Step::kMenu: step = Menu(); break;
        case Step::kEnd: break;
      }
    } catch (const FileError& e) {
      // A file or device error nobody answers ends the program with its message.
      try {
        // Closing files can fail too; that second error is dropped so that the first one's message
        // is reported.
        EndClean();
      } catch (const FileError&) {
      }
      ending_ = ProgramExit{.error = e.what()};
      step = Step::kEnd;
    } catch (const EscapePressed&) {
      // 0 means no database name has been entered yet, 1 that one has, and 2 that a database is
      // loaded. From 1 the state falls to 0, so a further Escape at the drive question ends the
      // program; from 2 the files stay open and the menu returns.
      switch (s_.selection_state) {
        case 0:
          EndClean();
          step = Step::kEnd;
          break;
        case 1:
          s_.CloseFiles();
          s_.selection_state = 0;
          step = Step::kDriveQuestion;
          break;
        default:
          step = Step::kMenu;
          break;
      }
    }
  }
  return ending_;
}

void KxBase::EndClean() {
  s_.CloseFiles();
  ClearScreen(s_.console);
}

// Centres by whole halves: the 7 letters of KX-BASE start at column 40 - 3 = 37, or 20 - 3 = 17 on
// the narrow screen. A line of 40 characters would get column 0 there, so 39 is the limit.
void KxBase::ShowNotice() {
  for (int k = 0; kStartupNotice[k]; ++k) {
    std::string_view line = kStartupNotice[k];
    WriteAt(s_.console, k + 1, s_.width() / 2 - static_cast<int>(line.size()) / 2, line);
  }
}

// Also runs after a restart and after a failed load, so it resets the session state itself instead
// of relying on a new object.
Step KxBase::StartUp() {
  Console& con = s_.console;
  s_.CloseFiles();
  con.SetMode(80);
  PrinterControl settings = ReadPrinterControl(s_.platform.drives);
  s_.ctx.screen_width = static_cast<int16_t>(settings.screen_width);
  s_.ctx.foreground = static_cast<int16_t>(settings.foreground);
  s_.ctx.background = static_cast<int16_t>(settings.background);
  SetColours(con, settings.foreground, settings.background);
  ClearScreen(con);
  // Any width but 40 keeps the 80-column mode set above.
  if (settings.screen_width == 40) {
    con.SetMode(40);
    SetColours(con, settings.foreground, settings.background);
    ClearScreen(con);
  }

  s_.layout = Layout{};
  s_.record_count = 0;
  s_.first_free_hint = 0;
  s_.current_position = 0;
  s_.selection_state = 0;
  s_.command_word.clear();
  // A protected database handed over by another program gets its key from the code in the context,
  // so the user need not type it again.
  s_.key = IsProtectedName(s_.ctx.database) ? DeriveKey(s_.ctx.access_code) : ScrambleKey{};

  // A lone backslash in place of a name asks for the drive without the notice. It is tested first
  // and so wins over a negative record_length.
  if (s_.ctx.database == "\\") return Step::kDriveQuestion;
  if (s_.ctx.record_length < 0) return Step::kLoad;
  s_.ctx.record_length = 0;
  if (!after_failed_load_) ShowNotice();
  return Step::kDriveQuestion;
}

// Leaves the code in the context, from which StartUp can derive the key again, and the key in the
// session for Load or CreateDatabase. The old code is wiped while it is still held, before the new
// one takes its place.
void KxBase::TakeAccessCode() {
  std::string code = EnterAccessCode(s_.console, "Access Code:", 65);
  WipeString(s_.ctx.access_code);
  s_.ctx.access_code = std::move(code);
  s_.key = DeriveKey(s_.ctx.access_code);
}

Step KxBase::ChooseDatabase() {
  Console& con = s_.console;
  // A database chosen anew: the one this program had open is let go.
  s_.platform.locks.ReleaseAll();
  char drive = s_.input.AskDrive("Which drive (A-H) for the Database:");
  s_.ctx.database = std::string(1, drive) + ":";

  // A drive that cannot be read is told before anything is typed for it,
  // and the drive is asked again; a readable one without databases lists
  // nothing.
  std::vector<std::string> names;
  try {
    names = s_.platform.drives.List(drive, "HDR");
  } catch (const FileError& e) {
    s_.input.Message(e.what());
    return Step::kDriveQuestion;
  }
  ClearScreen(con);
  WriteAt(con, 5, 1, "These databases are defined:");
  // Slots are 14 columns wide: five in a row on 80 columns, two on 40. Rows 7 to 23 thus show at
  // most 85 or 34 names; with five in a row, the seventh name stands at row 8, column 15.
  const int per_row = s_.width() / 14;
  for (size_t i = 0; i < names.size(); ++i) {
    int row = 7 + static_cast<int>(i) / per_row;
    if (row > 23) break;  // the prompt rows stay free
    int col = static_cast<int>(i) % per_row * 14 + 1;
    WriteAt(con, row, col, FitToLength(names[i], 8));
  }

  std::string name = s_.input.AskDatabaseName("Database name:");
  s_.ctx.database = std::string(1, drive) + ":" + name;
  // Set only once a name is entered: an Escape before this ends the program, one after it goes
  // back to the drive question.
  s_.selection_state = 1;
  // Drops the key of an earlier choice, which must not be applied to a database without an access
  // code.
  s_.key = ScrambleKey{};

  bool exists = false;
  try {
    exists = s_.platform.drives.Exists(FileSpec(s_.ctx.database, kHeaderExt));
  } catch (const FileError&) {
  }
  if (exists) {
    ClearScreen(con);
    if (IsProtectedName(name)) {
      TakeAccessCode();
      ClearScreen(con);
    }
    return Step::kLoad;
  }

  ClearScreen(con);
  WriteAt(con, 10, s_.width() / 2 - 10, name + " IS A NEW FILE");
  // Declining leaves selection_state at 1, so the first Escape at the drive question asks it again
  // and the second ends the program.
  if (s_.input.AskYesNo("Do you want to define it? ") == 'N') return Step::kDriveQuestion;
  return DefineDatabase();
}

// Each pass of the outer loop is one whole attempt, starting with no fields and, for a protected
// name, a newly typed code. Nothing is written to the drive until the user has confirmed the form.
Step KxBase::DefineDatabase() {
  Console& con = s_.console;
  const std::string base = BaseName(s_.ctx.database);
  for (;;) {
    std::vector<FieldDef> fields;
    ClearScreen(con);
    if (IsProtectedName(base)) {
      TakeAccessCode();
      ClearScreen(con);
    }
    bool restart = false;
    for (;;) {
      if (fields.empty()) con.Write("KEY ");
      con.Write("FIELD NAME:");
      std::string field_name =
          s_.input.InPlace(InputRequest{.prompt = "", .allowed = std::string(kFieldNameChars), .max = 12});
      con.NewLine();
      if (field_name.empty()) {
        if (!fields.empty()) break;
        s_.input.Message("AT LEAST 1 ITEM IS REQUIRED.");
        // The break leaves only the field loop; this flag carries the restart to the outer one.
        restart = true;
        break;
      }
      int length = 0;
      for (;;) {
        con.Write(" FIELD LENGTH:");
        length = static_cast<int>(
            NumericValue(s_.input.InPlace(InputRequest{.prompt = "", .allowed = "09", .min = 1, .max = 2})));
        con.NewLine();
        // Counts the field now being entered: with 21 stored, the 22nd begins the right half of
        // the form, where 25 is the longest that is accepted. On 40 columns that limit holds for
        // the first column too.
        bool second_column = fields.size() + 1 >= 22;
        bool too_wide = length > 25 && (second_column || s_.width() < 80);
        if (length >= 1 && length <= kMaxFieldLength && !too_wide) break;
        con.Beep();
      }
      fields.push_back(FieldDef{field_name, length});
      // Stops after the field that passes half the width: 41 fields on 80 columns, 21 on 40. The
      // fields entered so far are kept and shown for confirmation.
      if (static_cast<int>(fields.size()) > s_.width() / 2) {
        s_.input.Message("No more fields.");
        break;
      }
    }
    if (restart) continue;

    s_.layout = MakeLayout(fields);
    ClearScreen(con);
    ShowFieldLengths(s_);
    WriteAt(con, 24, 1, "Is this all correct?");
    if (s_.input.AskYesNo("(Y)for Yes, (N)to redo from start:") == 'N') continue;

    // The new database is this program's from before its first file.
    const OpenedDatabase claimed = ClaimDatabase(s_.platform.drives, s_.platform.locks, s_.ctx.database);
    if (!claimed.ok()) return Refused(claimed);
    try {
      CreateDatabase(s_.platform.drives, s_.ctx.database, fields, s_.key);
    } catch (const FileError& e) {
      // The drive went away or is full: say so and let the user choose again.
      s_.input.Message(e.what());
      s_.selection_state = 0;
      return Step::kDriveQuestion;
    }
    return Step::kLoad;
  }
}

// A database that cannot be had (another program has it, or its lock file
// is a link or a special file): said, and the database asked for again.
Step KxBase::Refused(const OpenedDatabase& opened) {
  s_.console.Beep();
  s_.input.Message(RefusalMessage(opened));
  s_.selection_state = 0;  // (an Escape at the message leads to the same question)
  return Step::kDriveQuestion;
}

// The program may change the database at any moment while it has it open,
// so it holds the writer's lock from the load until another database is
// chosen or the program ends (or hands the lock on with the chain).
Step KxBase::Load() {
  Console& con = s_.console;
  const std::string db = s_.ctx.database;
  // The hand-over mark is used up, whatever the load finds.
  s_.ctx.record_length = 0;
  s_.ctx.field_count = 0;
  const OpenedDatabase opened = OpenDatabase(s_.platform.drives, s_.platform.locks, db, LockMode::kExclusive, [&] {
    ReadSmartKeys(s_.platform.drives, db, s_.ctx.smart_keys);
    WriteAt(con, 12, s_.width() / 2 - 14, "Loading " + BaseName(db) + " Index...");
    // The index is read without a look at the keyboard or another write.
    con.Show();
    return s_.key;
  });
  // A refusal the user can get round leads back to the drive question, a missing database to a new
  // start, and a wrong code or damage to the end of the program. There is no default, so a new
  // refusal value without a case would run on into the loading below.
  switch (opened.refusal) {
    case OpenRefusal::kNone: break;
    case OpenRefusal::kInUse:
    case OpenRefusal::kLockUnusable:
    case OpenRefusal::kUnfinishedChange:
    case OpenRefusal::kReadOnly: return Refused(opened);
    case OpenRefusal::kMissing:
      // StartUp finds record_length at 0 by now, so it asks for the drive and does not try the
      // missing database over and over.
      after_failed_load_ = true;
      return Step::kStartUp;
    case OpenRefusal::kWrongCode:
    case OpenRefusal::kDamaged:
    case OpenRefusal::kUnreadable:
      EndClean();
      ending_.error = RefusalMessage(opened);
      return Step::kEnd;
  }
  s_.layout = opened.layout;
  s_.record_buffer.assign(opened.layout.fields.size(), std::string());
  const Layout& layout = s_.layout;
  if (!s_.cache.made()) {
    // Held back for the record buffers, the field list and the program's
    // other working data.
    const size_t reserve = static_cast<size_t>(20 * layout.field_count() + 4 * layout.record_length +
                                               2 * layout.entry_size + 1700 + 2048);
    s_.cache.Make(s_.platform.memory_budget, reserve, layout.entry_size);
  }
  s_.read_only = opened.read_only;
  if (s_.read_only) {
    s_.index_file.OpenReadOnly(s_.platform.drives, db, kIndexExt, static_cast<size_t>(layout.entry_size), s_.key);
    s_.data_file.OpenReadOnly(s_.platform.drives, db, kDataExt, static_cast<size_t>(layout.record_size()), s_.key);
  } else {
    s_.index_file.Open(s_.platform.drives, db, kIndexExt, static_cast<size_t>(layout.entry_size), s_.key);
    s_.data_file.Open(s_.platform.drives, db, kDataExt, static_cast<size_t>(layout.record_size()), s_.key);
  }

  s_.record_count = 0;
  s_.first_free_hint = 0;
  // Positions count from 1 up to the first end entry. Deleted entries are counted too: three
  // entries with the second deleted give a record_count of 3 and a hint of 2.
  for (int p = 1; p <= kMaxRecords; ++p) {
    std::string entry = s_.index_file.Read(p);
    if (IsIndexEnd(entry)) break;
    s_.cache.Put(p, entry);
    s_.record_count = p;
    if (IsDeletedEntry(entry) && s_.first_free_hint == 0) s_.first_free_hint = p;
  }
  s_.data_file.Reopen();
  // With nothing deleted the hint is the last record, or 0 in an empty database.
  if (s_.first_free_hint == 0) s_.first_free_hint = s_.record_count;
  s_.selection_state = 2;
  s_.SyncContext();

  double size = static_cast<double>(s_.data_file.SizeBytes());
  // The data file may exceed the indexed records by 4096 bytes. With one record of 6 bytes, 4102
  // bytes give 1 and pass, 4108 give 2 and warn. In double, a file under 4096 bytes gives a
  // negative number and no warning.
  if (s_.record_count < (size - 4096) / layout.record_size()) {
    con.Beep();
    ClearScreen(con);
    const char* lines[] = {"INDEX appears to be incorrect.", "  (This is normal for a newly",
                           "   cloned database).", "  You should run 'KX-FIX',", "  or SORt the Database."};
    for (int i = 0; i < 5; ++i) WriteAt(con, i + 1, 1, lines[i]);
    // Message adds " Press [ENTER]:" to its text, which completes the sentence.
    s_.input.Message("Please");
  }
  return Step::kMenu;
}

// Returns only for an exit or a restart that a command has asked for through the session; after
// any other command the menu is drawn again.
Step KxBase::Menu() {
  Console& con = s_.console;
  for (;;) {
    ClearScreen(con);
    s_.command_word.clear();
    WriteAt(con, 1, 1, s_.ctx.database + ":" + InlineNumber(s_.record_count) + "Records");
    static const char* const kMenuLines[] = {
        "[F1]  ADD a record",     "[F2]  MODify  a record", "[F3]  DELete  a record",
        "[F4]  DISplay a record", "[F5]  FINd a record",    "[F6]  LISt or clone",
        "[F7]  SORt the index",   "[F8]  EXPort or other utilities",
        "[F9]  alter a Field NAMe", "[F10] END or change database", " KEY  set up the smart KEYs"};
    for (int i = 0; i < 11; ++i) WriteAt(con, 5 + i, s_.width() / 2 - 15, kMenuLines[i]);

    s_.command_word =
        s_.input.Ask(InputRequest{.prompt = "Your Command:", .allowed = "AYay", .min = 3, .max = 3, .upper = true});
    const std::string& w = s_.command_word;
    // A new command that changes the database must be added to this list, or it would run on one
    // opened read-only.
    if (s_.read_only && (w == "ADD" || w == "MOD" || w == "DEL" || w == "NAM" || w == "KEY" || w == "SOR")) {
      // Nothing of a database that can only be read is changed.
      con.Beep();
      s_.input.Message(ReadOnlyMessage(s_.ctx.database));
    } else if (w == "ADD") AddCommand(s_);
    else if (w == "MOD") ModifyCommand(s_);
    else if (w == "DEL") DeleteCommand(s_);
    else if (w == "DIS") DisplayCommand(s_);
    else if (w == "FIN") FindCommand(s_);
    else if (w == "LIS") ListCommand(s_);
    else if (w == "SOR") SortCommand(s_);
    else if (w == "EXP") UtilitiesCommand(s_);
    else if (w == "NAM") NamesCommand(s_);
    else if (w == "END") EndCommand(s_);
    else if (w == "KEY") KeysCommand(s_);
    else con.Beep();

    if (s_.exit) {
      ending_ = *s_.exit;
      return Step::kEnd;
    }
    // Resets here what StartUp leaves alone, such as the cache, the record buffer and the
    // failed-load flag.
    if (s_.restart) {
      s_.restart = false;
      s_.CloseFiles();
      ClearContext(s_.ctx);
      s_.cache.Drop();
      s_.stop_asking = false;
      s_.smart_keys_changed = false;
      s_.record_buffer.clear();
      after_failed_load_ = false;
      return Step::kStartUp;
    }
  }
}

}  // namespace

ProgramExit RunKxBase(Platform& platform, ChainContext& context) {
  KxBase program(platform, context);
  return program.Run();
}

}  // namespace kx
