/*
 * Sorts a database's index either through a question-and-answer screen or as an unattended job.
 * Both paths fill a SortRequest with keys and a work drive and pass it to SortDatabase, which
 * reports progress through the SortSteps callbacks and returns a SortOutcome that each path turns
 * into messages. The screen path opens the database from the chain context, loops over questions
 * until a sort ends, then asks which program follows; Escape travels as an exception and either
 * restarts the program or leads to that closing question. The job path checks its arguments before
 * opening the database and reports trouble by throwing. In both, the work area must be removed or
 * closed on the way out.
 */
#include "sort/kx_sort.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/shell/console_input.h"
#include "common/database/database_name.h"
#include "common/database/field_layout.h"
#include "common/shell/form_position.h"
#include "common/shell/job.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/shell/program.h"
#include "common/shell/screen.h"
#include "common/database/text_items.h"
#include "platform/files/database_lock.h"
#include "platform/files/file_error.h"
#include "platform/text/text_charset.h"
#include "sort/database_sort.h"
#include "sort/index_writer.h"
#include "sort/sort_field.h"
#include "sort/sort_key.h"

namespace kx {

// The options described here are declared again in the Parse table of KxSortJob and checked in
// TakeSortArgument, so a change to a name or limit has to be made in all three.
const ProgramInfo kKxSortInfo{
    .command = "kx-sort",
    .summary = "Sorts a database of the KX system on up to ten fields and rewrites its index;\n"
               "reached from kx-base (SOR) or kx-print, or given a database and its keys.",
    .job_forms = "A:CLIENTS --key FIELD [--descending] ... [--work-drive B]",
    .job_options =
        "  A:CLIENTS          the database to sort (drive, colon, name)\n"
        "  --key FIELD        a sort key, as answered to \"SORT FIELD #\": a field name or\n"
        "                     its beginning (case counts), or FIELD,START,WIDTH for\n"
        "                     WIDTH characters of the field from its character START;\n"
        "                     the first --key sorts first; at most ten\n"
        "  --descending       the --key before it sorts from high to low\n"
        "  --work-drive B     the drive of the work file SORTWORK.$$$ (default: the\n"
        "                     database's drive)\n",
};

namespace {

// The constructor sets this style on the program's single ConsoleInput, so it governs the
// questions and the pauses alike; pause_text is what follows a message, as in "NOT FOUND. Press
// (ENTER):".
InputStyle SortInputStyle() {
  InputStyle style;
  style.pause_text = " Press (ENTER):";
  style.prompt_clear_width = 39;
  style.underscore_field = true;
  style.blank_rest_on_enter = false;
  style.function_keys_beep = true;
  return style;
}

// The program is its own SortSteps: SortRun passes *this to SortDatabase, which calls back into
// the overrides below to draw each stage.
class SortProgram : public SortSteps {
 public:
  SortProgram(Platform& platform, ChainContext& context)
      : platform_(platform),
        console_(platform.console),
        ctx_(context),
        input_(platform.console, context.pending_keys, context.smart_keys) {
    input_.style = SortInputStyle();
  }

  ProgramExit Run();

  // The screens of the run.
  void Extracting(int capacity) override;
  // The chain context carries the count to the program that runs next. A sort refused for too many
  // records depends on this not being called, as the old count must stay.
  void Extracted(int records) override { ctx_.record_count = static_cast<int16_t>(records); }
  void Sorting(int records, int capacity) override;
  // NumberText puts a blank before the number, so the digits start at centre_ + 1. The blank added
  // at the end wipes the last digit of a longer number: " 9 " fully covers " 10".
  void Level(int level) override { WriteAt(console_, 11, centre_, NumberText(level) + " "); }
  // Blanks the column where a one-digit level stands, one to the right of the leading blank.
  void Sorted() override { WriteAt(console_, 11, centre_ + 1, " "); }
  void BuildingIndex(int capacity) override;
  // The slot can run past the record count: 2990 records can end with " 2992 : 2990" on the
  // screen.
  void IndexBatch(int slot, int records) override {
    WriteAt(console_, 11, centre_ - 6, NumberText(slot) + " :" + NumberText(records) + " ");
  }

 private:
  // kRefused skips the sort but still reaches the closing question; kNoDatabase ends the program
  // without it.
  enum class Start { kReady, kNoDatabase, kRefused };

  Start StartUp();
  void ListFields();
  std::vector<SortKeyAnswer> AskSortKeys();
  void SortRun();
  void ShowCapacity(int capacity);
  void ReportFailure(const FileError& error);
  void CleanUp();
  ProgramExit Restart();
  ProgramExit HandOver();

  Platform& platform_;
  Console& console_;
  ChainContext& ctx_;
  ConsoleInput input_;
  OpenedDatabase database_;
  // Half the screen width, 40 or 20. The status lines are placed relative to it, so they fit both
  // widths.
  int centre_ = 40;
  // Set by the first non-empty sort field answer: Escape then restarts the
  // program instead of abandoning the run.
  bool escape_restarts_ = false;
  // A member rather than a local of SortRun, so that CleanUp and Restart can still reach the work
  // file after Escape has unwound SortRun.
  SortWorkArea work_;
};

// Escape during the questions or the sort lands here. StartUp and HandOver run outside the try
// block and must deal with Escape themselves.
ProgramExit SortProgram::Run() {
  Start start = StartUp();
  if (start == Start::kNoDatabase) return ProgramExit{};
  if (start == Start::kReady) {
    try {
      SortRun();
    } catch (const EscapePressed&) {
      if (escape_restarts_) return Restart();
      CleanUp();
    }
  }
  return HandOver();
}

SortProgram::Start SortProgram::StartUp() {
  // Anything but 40 counts as 80, so a width of 0 in the context still gives a usable screen.
  const int width = ctx_.screen_width == 40 ? 40 : 80;
  console_.SetMode(width);
  centre_ = width / 2;
  // The sort rewrites the index: nobody else may have the database open. A
  // key that does not read the header back would read every record as
  // garbage and write a garbage index; nothing is written then.
  database_ = OpenHandedDatabase(platform_.drives, platform_.locks, ctx_, LockMode::kExclusive);
  if (database_.refusal == OpenRefusal::kMissing) {
    // Started without a database (from the system, or with a damaged
    // context): nothing to sort.
    try {
      // Escape ends this pause just as Enter does. Let through, the exception would leave Run,
      // since no handler surrounds StartUp.
      input_.Message("No database to sort.");
    } catch (const EscapePressed&) {
    }
    return Start::kNoDatabase;
  }
  // Stored positive, whatever sign the context arrived with. HandOver makes it negative for the
  // main and report programs, while quitting or restarting leaves it positive.
  ctx_.record_length = static_cast<int16_t>(database_.layout.record_length);
  SetColours(console_, ctx_.foreground, ctx_.background);
  ClearScreen(console_);
  // A read-only database is turned away even when it opened well, because the sort has to replace
  // its index.
  if (!database_.ok() || database_.read_only) {
    console_.Beep();
    try {
      // A database that can only be read keeps its index.
      input_.Message(database_.read_only                           ? ReadOnlyMessage(database_.db)
                     : database_.refusal == OpenRefusal::kWrongCode ? std::string("Incorrect access code.")
                                                                    : RefusalMessage(database_));
    } catch (const EscapePressed&) {
    }
    return Start::kRefused;
  }
  ListFields();
  return Start::kReady;
}

void SortProgram::ListFields() {
  ClearScreen(console_);
  const Layout& layout = database_.layout;
  // FormRow and LabelColumn count fields from 1 and layout.fields from 0: field 22 is fields[21]
  // and opens the second column on a wide screen.
  for (int i = 1; i <= layout.field_count(); ++i) {
    WriteAt(console_, FormRow(i), LabelColumn(i), ShownName(layout.fields[static_cast<size_t>(i - 1)].name));
  }
}

// Collects answers until an empty one or until kMaxSortFields is reached, the first being the
// leading key. The keys keep the text as typed, not the field found, because SortDatabase takes
// answers. The result may be empty, which SortRun handles.
std::vector<SortKeyAnswer> SortProgram::AskSortKeys() {
  std::vector<SortKeyAnswer> keys;
  int n = 1;
  while (n <= kMaxSortFields) {
    std::string answer = input_.Ask(
        InputRequest{.prompt = "SORT FIELD #" + NumberText(n) + ":", .allowed = std::string(kAnyCharacter), .max = 18});
    if (answer.empty()) break;
    // Set before the lookup, so an answer that names no field also makes Escape restart the
    // program.
    escape_restarts_ = true;
    const SortKeyLookup found = LookUpSortKey(database_.layout, answer);
    // A malformed part such as NAME,3 finds no field either and so beeps twice; an unknown name
    // beeps once.
    if (found.bad_form) console_.Beep();
    if (found.field < 0) {
      console_.Beep();
      input_.Message("NOT FOUND.");
      // n is not advanced, so the same field number is asked again.
      continue;
    }
    // The allowed characters are pairs of range ends: "AA" admits A alone, while "AFaf" at the
    // drive question admits A to F in either case. With min and max at 1 the answer has exactly
    // one character, so [0] is valid, and upper lets the test below compare with 'D' only.
    char order = input_.Ask(InputRequest{
        .prompt = "Ascending or Descending(A or D):", .allowed = "AAaaDDdd", .min = 1, .max = 1, .upper = true})[0];
    keys.push_back(SortKeyAnswer{answer, order == 'D'});
    const int f = found.field + 1;
    std::string mark(1, static_cast<char>(kFieldMarker));
    mark.append(NumberText(n)).append(1, ' ').append(1, order);
    // The mark goes 18 columns right of the label, clear of names, which are shown cut to twelve
    // characters. A field chosen twice shows its later mark only, though both keys are kept.
    WriteAt(console_, FormRow(f), LabelColumn(f) + 18, mark);
    ++n;
  }
  return keys;
}

// The outer loop starts the questions over when no usable key was given; the inner one repeats
// just the drive question and keeps the keys. File errors are handled here, whereas Escape passes
// through to Run.
void SortProgram::SortRun() {
  for (;;) {
    SortRequest request;
    request.keys = AskSortKeys();
    try {
      SortOutcome outcome;
      for (;;) {
        request.work_drive = input_.Ask(InputRequest{
            .prompt = "Which Drive for my work area (A-F): ", .allowed = "AFaf", .min = 1, .max = 1, .upper = true})[0];
        outcome = SortDatabase(platform_, database_, request, work_, *this);
        if (outcome.end != SortEnd::kWorkAreaInUse) break;
        // Another sort is using that drive's work file right now.
        console_.Beep();
        input_.Message("Work area on " + std::string(1, request.work_drive) + ": is in use by another sort.");
      }
      switch (outcome.end) {
        case SortEnd::kNoKeys:
        case SortEnd::kUnknownKey:
          // No field chosen: the work file stays open and the questions
          // start again at sort field 1, with a fresh key length.
          continue;
        case SortEnd::kTooManyRecords:
          // The old index and the record count stay as they are.
          input_.Message("Too Many Records.");
          // Comes after the pause, so Escape at the message skips it and the restart leaves the
          // work file for the next run.
          CleanUp();
          return;
        case SortEnd::kSorted:
        // The inner loop ends on any outcome but kWorkAreaInUse, so that case is listed only to
        // complete the switch.
        case SortEnd::kWorkAreaInUse: break;
      }
      // A non-empty left is the reason the work file could not be removed. The sort itself has
      // succeeded, so this is a notice and not a failure.
      if (!outcome.left.empty()) {
        console_.Beep();
        input_.Message(outcome.left + " - " + outcome.work_file + " not removed.");
      }
      return;
    } catch (const FileError& error) {
      // Must precede ReportFailure, whose pause can throw EscapePressed and would then skip the
      // removal.
      CleanUp();
      ReportFailure(error);
      return;
    }
  }
}

// A capacity below zero is shown as 0.
void SortProgram::ShowCapacity(int capacity) {
  WriteAt(console_, 13, centre_ - 15, "I can hold" + NumberText(std::max(capacity, 0)) + " in RAM memory.");
}

// Each step starts with its status on the terminal: the extraction writes
// nothing more until it ends.
void SortProgram::Extracting(int capacity) {
  ClearScreen(console_);
  WriteAt(console_, 9, centre_ - 10, "Extracting sort keys");
  ShowCapacity(capacity);
  console_.Show();
}

void SortProgram::Sorting(int records, int capacity) {
  ClearScreen(console_);
  WriteAt(console_, 9, centre_ - 10, "Sorting" + NumberText(records) + " Records");
  ShowCapacity(capacity);
  console_.Show();
}

void SortProgram::BuildingIndex(int capacity) {
  ClearScreen(console_);
  WriteAt(console_, 9, centre_ - 7, "BUILDING INDEX");
  ShowCapacity(capacity);
  console_.Show();
}

void SortProgram::ReportFailure(const FileError& error) {
  console_.Beep();
  // Clears the row first, so a short message leaves no remains of older text behind it.
  WriteAt(console_, 24, 1, std::string(static_cast<size_t>(console_.width() - 1), ' '));
  WriteAt(console_, 24, 1, std::string(error.what()) + " - not sorted.");
  input_.Message("Old index kept.");
}

// Also runs when no sort has opened a work file, and again for each Escape at the closing
// question, so Remove has to cope with an empty work area.
void SortProgram::CleanUp() { work_.Remove(platform_.drives); }

// Names this program as its own successor. An Escape after a finished sort also comes here, and
// the new index stays.
ProgramExit SortProgram::Restart() {
  // The work file is left for the next complete run, which reuses it.
  work_.Close();
  return ProgramExit{.target = kSortProgram};
}

// Escape here asks again if no sort field was ever answered, and restarts the program otherwise.
ProgramExit SortProgram::HandOver() {
  for (;;) {
    try {
      ClearScreen(console_);
      char choice = input_.Ask(InputRequest{.prompt = "(F)KX-Base (L)KX-Print (Q)Quit. F,L,Q:",
                                            .allowed = "FFffLLllQQqq",
                                            .min = 1,
                                            .max = 1,
                                            .upper = true})[0];
      if (choice == 'Q') return ProgramExit{};
      const std::string target = choice == 'F' ? kBaseProgram : kPrintProgram;
      // Negating the absolute value gives a negative length whatever the sign was: 24 and -24 both
      // become -24.
      ctx_.record_length = static_cast<int16_t>(-std::abs(static_cast<int>(ctx_.record_length)));
      WriteAt(console_, 13, centre_ - 13, "Transferring to " + target + "...");
      return ProgramExit{.target = target};
    } catch (const EscapePressed&) {
      if (escape_restarts_) return Restart();
      CleanUp();
    }
  }
}

// A job's progress line, shown only on a terminal.
class JobSortSteps : public SortSteps {
 public:
  JobSortSteps(JobRun& job, std::string db) : job_(job), db_(std::move(db)) {}
  void Extracting(int) override { job_.Progress(db_ + ": reading the sort keys"); }
  void Sorting(int records, int) override {
    job_.Progress(db_ + ": sorting " + GroupedCount(records) + (records == 1 ? " record" : " records"));
  }
  void IndexBatch(int slot, int records) override {
    // Every 500 entries is often enough to watch.
    if (slot % 500 < kIndexBatch) {
      // The slot is capped because the last one can exceed the record count.
      job_.Progress(db_ + ": writing the index, " + GroupedCount(std::min(slot, records)) + " of " +
                    GroupedCount(records));
    }
  }

 private:
  JobRun& job_;
  std::string db_;
};

// "NAME, CITY, AMOUNT#": the field names as the user sees them.
std::string FieldNames(const Layout& layout, TextCharset charset) {
  std::string names;
  for (const FieldDef& f : layout.fields) {
    if (!names.empty()) names += ", ";
    // The name is cut to its shown length before it is encoded, so the cut cannot split a
    // multi-byte character.
    names += EncodeText(ShownName(f.name), charset);
  }
  return names;
}

// These ids share the switch in TakeSortArgument with kJobWord and must differ from it.
enum : int { kKeyOption = 2, kDescendingOption, kWorkDriveOption };

struct SortJobArguments {
  std::string db;
  SortRequest request;
  // The default drive is that of the database, which may come after the options, so it is filled
  // in only once all arguments are read.
  bool work_drive_given = false;
};

// Reads one argument of a sort job, in the order given.
void TakeSortArgument(int id, const std::string& value, SortJobArguments& args) {
  std::vector<SortKeyAnswer>& keys = args.request.keys;
  switch (id) {
    case kJobWord:
      if (!args.db.empty()) throw UsageError("one database at a time: '" + value + "' is one too many");
      args.db = UpperCase(value);
      break;
    case kKeyOption:
      if (keys.size() == static_cast<size_t>(kMaxSortFields)) throw UsageError("a sort takes at most ten --key");
      if (value.empty()) throw UsageError("--key needs a field name");
      // Only the form is checked here. Whether the field exists is known once the database is
      // open, and then comes back as kUnknownKey.
      if (!ParseSortFieldAnswer(value).valid) {
        throw UsageError("--key " + value + ": a part of a field is FIELD,START,WIDTH with START 1 to 66 and WIDTH "
                         "1 to 65");
      }
      keys.push_back(SortKeyAnswer{value, false});
      break;
    case kDescendingOption:
      if (keys.empty()) throw UsageError("--descending applies to the --key before it");
      // Changes the latest key alone: "--key CITY --descending --key AM" sorts CITY downwards and
      // AM upwards, which depends on arguments arriving in the order typed.
      keys.back().descending = true;
      break;
    case kWorkDriveOption: {
      const std::string drive = UpperCase(value);
      const bool letter = drive.size() == 1 || (drive.size() == 2 && drive[1] == ':');
      // Both "b" and "B:" pass. An empty value fails on letter first, so drive[0] is not read.
      if (!letter || drive[0] < 'A' || drive[0] > 'H') {
        throw UsageError("--work-drive takes a drive letter A to H, not '" + value + "'");
      }
      args.request.work_drive = drive[0];
      args.work_drive_given = true;
      break;
    }
  }
}

}  // namespace

// Each run builds a new SortProgram, so after a restart the keys and the Escape state begin empty
// and only the context carries over.
ProgramExit RunKxSort(Platform& platform, ChainContext& context) {
  SortProgram program(platform, context);
  return program.Run();
}

int KxSortJob(JobHost& host, int argc, const char* const* argv) {
  return RunJob(host, kKxSortInfo, argc, argv, [](JobRun& job) {
    SortJobArguments args;
    // A status from Parse means the job is already settled and ends here with it.
    if (auto status = job.Parse({{"key", true, kKeyOption},
                                 {"descending", false, kDescendingOption},
                                 {"work-drive", true, kWorkDriveOption}},
                                [&](int id, const std::string& value) { TakeSortArgument(id, value, args); })) {
      return *status;
    }
    if (args.db.empty()) throw UsageError("which database? (for example A:CLIENTS)");
    if (args.request.keys.empty()) throw UsageError("which fields? give --key FIELD at least once");
    Platform& platform = job.platform();
    // A key comes in the locale's character set; field names are code page
    // 437.
    std::vector<std::string> typed;
    for (SortKeyAnswer& key : args.request.keys) {
      // Kept for the error message, which quotes the key as the user typed it. outcome.key indexes
      // this list, so it must stay in step with request.keys.
      typed.push_back(key.answer);
      key.answer = TextDecoder(platform.text_charset).Decode(key.answer);
    }
    const std::string& db = args.db;
    const OpenedDatabase opened = job.Open(db, LockMode::kExclusive);
    if (!args.work_drive_given) args.request.work_drive = db[0];

    // Declared before remove_at_end, which refers to it and is therefore destroyed first, also
    // when one of the throws below unwinds the job.
    SortWorkArea work;
    // Whatever ends the job, its work file goes with it.
    struct RemoveAtEnd {
      SortWorkArea& work;
      const Drives& drives;
      ~RemoveAtEnd() { work.Remove(drives); }
    } remove_at_end{work, platform.drives};
    JobSortSteps steps(job, db);
    const SortOutcome outcome = SortDatabase(platform, opened, args.request, work, steps);
    switch (outcome.end) {
      case SortEnd::kUnknownKey:
        throw JobFailure(kJobFailed, "--key " + typed[static_cast<size_t>(outcome.key)] + ": " + db +
                                         " has no field of that name (its fields: " +
                                         FieldNames(opened.layout, platform.text_charset) +
                                         "); nothing was changed.");
      case SortEnd::kWorkAreaInUse:
        // A job cannot ask for another drive as the dialogue does, so it ends with a status of its
        // own.
        throw JobFailure(kJobInUse, "Work area on " + std::string(1, args.request.work_drive) +
                                        ": is in use by another sort; nothing was changed.");
      case SortEnd::kTooManyRecords:
        throw JobFailure(kJobFailed, db + ".DTA holds more than " + GroupedCount(kMaxRecords - 1) +
                                         " records, more than a sort can order; the index was not changed.");
      // Cannot occur here, since an empty key list was refused before the database was opened.
      case SortEnd::kNoKeys:
      case SortEnd::kSorted: break;
    }
    std::string summary =
        db + ": " + GroupedCount(outcome.records) + (outcome.records == 1 ? " record sorted" : " records sorted");
    // A work file left behind is mentioned in the summary, but the job still counts as done
    // because the index was written.
    if (!outcome.left.empty()) summary += " (" + outcome.work_file + " was left: " + outcome.left + ")";
    job.Summary(summary);
    return kJobDone;
  });
}

}  // namespace kx
