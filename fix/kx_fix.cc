/*
 * Runs the database repair in two ways, as a dialogue at the console or as a job with the database
 * on its command line. The dialogue shows a title, collects drive, name and access code, then
 * opens the database exclusively, each stage running only when the one before returned true. The
 * job replaces questions with argument checks and reports failures by throwing instead of by
 * return value. Both hand an opened database to RepairDatabase, which does the mending.
 */
#include "fix/kx_fix.h"

#include <cctype>
#include <string>
#include <vector>

#include "common/database/access_code.h"
#include "common/shell/chain_context.h"
#include "common/database/database_name.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/shell/job.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/database/scrambler.h"
#include "common/database/text_items.h"
#include "fix/database_repair.h"
#include "platform/files/database_lock.h"

namespace kx {

const ProgramInfo kKxFixInfo{
    .command = "kx-fix",
    .summary = "Repairs a damaged database and rebuilds its index in physical order.",
    .job_forms = "A:CLIENTS",
    .job_options = "  A:CLIENTS          the database to repair (drive, colon, name)\n",
};

namespace {

// Code page 437: the double-line box and the light shade.
const char* const kTitleBox[] = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA               KX-FIX              \xBA",
    "\xBA  Data file repair, index rebuild  \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

// A \x escape takes in every hex digit that follows it, so reworded text must not begin with a
// digit or A to F in the same literal as the escape.
const char* const kInformation[] = {
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0",
    "\xB0" "     This program repairs damaged  " "\xB0",
    "\xB0" "  databases.  It removes back-     " "\xB0",
    "\xB0" "  slashes when found in the first  " "\xB0",
    "\xB0" "  byte of a record.  It puts a     " "\xB0",
    "\xB0" "  valid end-of-file back-slash at  " "\xB0",
    "\xB0" "  the end of the database.  It     " "\xB0",
    "\xB0" "  builds a new index.              " "\xB0",
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0",
};

// One run of the dialogue. AskDatabase fills db_ and key_, and OpenChosenDatabase reads them, so
// that order must be kept.
class FixProgram {
 public:
  explicit FixProgram(LinePlatform& platform) : platform_(platform), console_(platform.console) {}
  ~FixProgram() { WipeString(access_code_); }

  int Run();

 private:
  void ShowTitle();
  bool AskDatabase();
  bool OpenChosenDatabase(OpenedDatabase* opened);
  // The input ended at a question: the prompt's line is closed.
  bool EndOfInput() {
    console_.WriteLine("");
    return false;
  }

  // Held by reference, as is its console: the platform must outlive this object.
  LinePlatform& platform_;
  LineConsole& console_;
  std::string db_;
  // A member rather than a local, so the destructor wipes it whichever way the run ends.
  std::string access_code_;
  // Stays as default-constructed unless the chosen name is a protected one.
  ScrambleKey key_;
};

void FixProgram::ShowTitle() {
  console_.WriteLine("");
  console_.ClearScreen();
  console_.WriteLine("");
  for (const char* line : kTitleBox) console_.WriteLine(line);
  console_.SetLineWrap(false);
  console_.WriteLine("");
  console_.WriteLine("");
  for (const char* line : kInformation) console_.WriteLine(line);
  console_.WriteLine("");
}

// Asks for the drive and the database; false when the program cannot go on
// (the reason has been written).
bool FixProgram::AskDatabase() {
  std::string drive;
  console_.Write("Which drive has the Database:");
  if (!console_.ReadLine(&drive)) return EndOfInput();
  drive = UpperCase(drive);
  if (drive.empty()) {
    console_.WriteLine("No drive was named.");
    return false;
  }
  // Only the first character counts, so "a", "A:" and "alpha" all mean drive A. The empty check
  // above makes the index valid.
  const char letter = drive[0];
  // The range is tested first, so DriveReady is asked only about letters A to H.
  if (letter < 'A' || letter > 'H' || !platform_.drives.DriveReady(letter)) {
    console_.WriteLine(std::string("Drive ") + letter + ": is not ready.");
    return false;
  }
  std::string name;
  console_.Write("Enter the database name:");
  if (!console_.ReadLine(&name)) return EndOfInput();
  // Anything from the first dot on is dropped: "clients.dta" gives "CLIENTS", and a name without a
  // dot is kept whole. "../SAFE!" becomes empty and is refused below.
  name = UpperCase(name.substr(0, name.find('.')));
  if (!IsValidBaseName(name)) {
    console_.WriteLine("A database name is 1 to 8 letters, digits or \"!\".");
    return false;
  }
  db_ = std::string(1, letter) + ":" + name;
  if (IsProtectedName(db_)) {
    access_code_ = EnterAccessCode(console_, "Access code:", 65);
    key_ = DeriveKey(access_code_);
  }
  return true;
}

// The repair rewrites the data and the index: nobody else may have the
// database open. False when it cannot be repaired (the reason is written).
bool FixProgram::OpenChosenDatabase(OpenedDatabase* opened) {
  *opened = OpenDatabase(platform_.drives, platform_.locks, db_, LockMode::kExclusive, [this] {
    console_.WriteLine("");
    console_.WriteLine("Analyzing " + db_ + ".HDR...");
    return key_;
  });
  switch (opened->refusal) {
    case OpenRefusal::kNone:
      // The repair writes the database anew: one that can only be read is
      // left as it is.
      if (!opened->read_only) return true;
      console_.Beep();
      console_.WriteLine(ReadOnlyMessage(db_) + "; nothing was changed.");
      // The open itself succeeded here, so the exclusive lock is given back before the database is
      // turned down.
      platform_.locks.Unlock(platform_.drives, db_);
      return false;
    case OpenRefusal::kInUse:
      console_.Beep();
      console_.WriteLine(RefusalMessage(*opened) + "; nothing was changed.");
      return false;
    case OpenRefusal::kWrongCode:
      console_.Beep();
      console_.WriteLine("Security code incorrect.");
      return false;
    case OpenRefusal::kDamaged:
      // Lengths that do not read are what a wrong code gives.
      if (opened->header == HeaderStatus::kBadLength) {
        console_.Beep();
        console_.WriteLine("Security code incorrect.");
        return false;
      }
      // Other damage, such as a header with no field, leaves the switch for the general message
      // below, without a beep.
      break;
    // These are listed instead of using a default, so a compiler can warn when a new refusal is
    // not handled.
    case OpenRefusal::kMissing:
    case OpenRefusal::kUnreadable:
    case OpenRefusal::kLockUnusable:
    case OpenRefusal::kUnfinishedChange:
    case OpenRefusal::kReadOnly: break;
  }
  console_.WriteLine(RefusalMessage(*opened));
  return false;
}

int FixProgram::Run() {
  ShowTitle();
  OpenedDatabase opened;
  if (!AskDatabase() || !OpenChosenDatabase(&opened)) return 1;
  // Too many records is the one repair outcome that counts as failure; finding nothing to mend
  // still returns 0.
  return RepairDatabase(platform_, opened).too_many_records ? 1 : 0;
}

}  // namespace

int KxFix(LinePlatform& platform) {
  FixProgram program(platform);
  return program.Run();
}

int KxFixJob(JobHost& host, int argc, const char* const* argv) {
  return RunJob(host, kKxFixInfo, argc, argv, [](JobRun& job) {
    RepairRequest request;
    // Called for each value given. A filled db means a second database was named, which is refused
    // before anything is opened. A status from Parse ends the job at once.
    if (auto status = job.Parse({}, [&](int id, const std::string& value) {
          if (!request.db.empty()) throw UsageError("one database at a time: '" + value + "' is one too many");
          request.db = UpperCase(value);
        })) {
      return *status;
    }
    if (request.db.empty()) throw UsageError("which database? (for example A:CLIENTS)");
    const OpenedDatabase opened = job.Open(request.db, LockMode::kExclusive);
    const RepairOutcome outcome = RepairDatabase(job.line_platform(), opened);
    // The dialogue turns this outcome into exit status 1; a job has to throw to report it, and no
    // summary is written then.
    if (outcome.too_many_records) {
      throw JobFailure(kJobFailed, request.db + ".DTA holds more than" + NumberText(kMaxRecords) +
                                       " records, more than an index can number; nothing was changed.");
    }
    job.Summary(RepairSummary(request.db, outcome));
    return kJobDone;
  });
}

}  // namespace kx
