/*
 * Runs the database utilities in two ways: as a full-screen menu loop and as a one-shot job from a
 * command line. The menu passes each choice to a command that works on the session, and it ends by
 * quitting or by naming the program to go to next. The job turns its words into a request, checks
 * the names, and opens or claims the databases before it calls the matching run function. Each run
 * hands back an outcome, which the job turns into a summary line or a failure whose text says what
 * state the databases are in.
 */
#include "util/kx_util.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/database/database_name.h"
#include "common/database/numeric_value.h"
#include "common/database/open_database.h"
#include "common/shell/program.h"
#include "common/shell/screen.h"
#include "common/database/text_items.h"
#include "util/commands.h"
#include "util/database_files.h"
#include "util/util_session.h"
#include "util/utility_runs.h"

namespace kx {

// The help text of the job form. The verbs and --replace are parsed separately in KxUtilJob, so a
// change to either has to be made in both places.
const ProgramInfo kKxUtilInfo{
    .command = "kx-util",
    .summary = "Copies, renames, deletes and merges databases of the KX system.",
    .job_forms = "copy A:FROM B:TO [--replace]\n"
                 "rename A:OLD NEW\n"
                 "delete A:NAME\n"
                 "merge A:FIRST A:SECOND",
    .job_options =
        "  copy A:FROM B:TO   copy a database: its header, index, data and smart keys,\n"
        "                     a protected one (a name ending with \"!\") byte for byte\n"
        "  --replace          the copy may write over a database of the target's name\n"
        "  rename A:OLD NEW   give a database a new name on its drive\n"
        "  delete A:NAME      delete a database's files\n"
        "  merge A:FIRST A:SECOND\n"
        "                     append the records of the second database to the first\n"
        "                     and index the first in physical order (the same record\n"
        "                     size and number of fields; a protected pair, one code)\n",
};

namespace {

// The values are the menu digits: TakeChoice and ShowMenu cast a typed or handed-over digit
// straight to this type, so the numbers must stay in step with the menu lines.
enum class Choice { kNone = 0, kCopy = 1, kRename = 2, kDelete = 3, kExport = 4, kMerge = 5, kBase = 6, kQuit = 7 };

void StartScreen(UtilSession& s) {
  ChainContext& ctx = s.ctx;
  // Drops the sign, so the -1 that ToBase puts here comes back as 1.
  ctx.record_length = static_cast<int16_t>(std::abs(static_cast<int>(ctx.record_length)));
  // Started by a person there is no context: 80 columns, 7 on 0.
  if (ctx.screen_width != 40 && ctx.screen_width != 80) {
    // Width and colours are replaced together: colours that came with a width other than 40 or 80
    // are not kept.
    ctx.screen_width = 80;
    ctx.foreground = 7;
    ctx.background = 0;
  }
  // The centre is column 40 or 20, and the texts below are placed relative to it, so one set of
  // offsets serves both widths.
  s.width = ctx.screen_width;
  s.centre = s.width / 2;
  s.console.SetMode(s.width);
  SetColours(s.console, ctx.foreground, ctx.background);
  ClearScreen(s.console);
}

// The choice digit the main program put in front of the database string.
Choice TakeChoice(ChainContext& ctx) {
  // With an empty string there is no digit to take, and the menu comes first.
  if (ctx.database.empty()) return Choice::kNone;
  const char digit = ctx.database[0];
  // The digit is cut off before it is judged, leaving the database string alone: "3A:STOCK" gives
  // kDelete and leaves "A:STOCK".
  ctx.database.erase(0, 1);
  // Returning to the base program and quitting (6 and 7) can be chosen from the menu but not
  // handed over.
  if (digit < '1' || digit > '5') return Choice::kNone;
  return static_cast<Choice>(digit - '0');
}

// Draws the menu and waits for one digit. Escape leaves through an exception, which RunKxUtil
// catches.
Choice ShowMenu(UtilSession& s) {
  ClearScreen(s.console);
  static const char* const kLines[] = {"1. Copy (backup) a database",  "2. Rename a database",
                                       "3. Delete a database",         "4. Export a database",
                                       "5. Merge 2 similar databases", "6. Return to KX-Base program",
                                       "7. Quit processing"};
  // The seven lines stand on every second row, 5 to 17, starting at column 25 on an 80-column
  // screen and at column 5 on a 40-column one.
  for (int i = 0; i < 7; ++i) WriteAt(s.console, 5 + 2 * i, s.centre - 15, kLines[i]);
  const std::string answer =
      s.input.Ask(InputRequest{.prompt = "Select a number:", .allowed = "17", .min = 1, .max = 1});
  // Relies on the answer holding one digit from 1 to 7, as the request demands: '4' becomes 4,
  // which is kExport.
  return static_cast<Choice>(answer[0] - '0');
}

ProgramExit ToExport(UtilSession& s) {
  ClearScreen(s.console);
  WriteAt(s.console, 12, s.centre - 13, "Transferring to KX-Expor...");
  return ProgramExit{.target = kExportProgram, .pass_context = false};
}

ProgramExit ToBase(UtilSession& s) {
  ClearScreen(s.console);
  // Set before the exit is returned, as the context is what the next program gets to see.
  s.ctx.record_length = -1;
  WriteAt(s.console, 12, s.centre - 13, "Transferring to KX-Base ...");
  return ProgramExit{.target = kBaseProgram};
}

}  // namespace

// Carries out a handed-over choice first and shows the menu after it. The loop has no end
// condition: it is left by the export, by the return to the base program or by a confirmed quit.
ProgramExit RunKxUtil(Platform& platform, ChainContext& context) {
  UtilSession s(platform, context);
  StartScreen(s);
  Choice choice = TakeChoice(context);
  for (;;) {
    try {
      switch (choice) {
        case Choice::kCopy: CopyCommand(s); break;
        case Choice::kRename: RenameCommand(s); break;
        case Choice::kDelete: DeleteCommand(s); break;
        case Choice::kMerge: MergeCommand(s); break;
        case Choice::kExport: return ToExport(s);
        case Choice::kBase: return ToBase(s);
        case Choice::kQuit:
          // An answer other than Y falls through to the menu, and so does Escape, which the catch
          // below takes.
          if (s.input.AskYesNo("Do you want to Quit? (Y,N):") == 'Y') {
            ClearScreen(s.console);
            return ProgramExit{};
          }
          break;
        case Choice::kNone: break;
      }
    } catch (const EscapePressed&) {
      // Escape leads back to the menu; a utility's open files were closed as
      // its scope was left.
    }
    // The menu needs its own try: it runs after the first one has ended, so Escape pressed here
    // would otherwise leave the whole function.
    try {
      choice = ShowMenu(s);
    } catch (const EscapePressed&) {
      // Without this reset the previous choice would still be set, and Escape in the menu would
      // run that utility again.
      choice = Choice::kNone;
    }
  }
}

namespace {

// One record is singular, any other count plural, so zero reads "0 records".
std::string Records(int count) { return GroupedCount(count) + (count == 1 ? " record" : " records"); }

// The writer's lock of a name the job makes, replaces or removes.
void Claim(JobRun& job, const std::string& db) {
  // The name is checked first, so a malformed one is turned away before a lock is asked for.
  JobRun::CheckName(db);
  Platform& p = job.platform();
  const OpenedDatabase claimed = ClaimDatabase(p.drives, p.locks, db);
  if (!claimed.ok()) JobRun::Refuse(claimed);
}

// Fills in a refusal by hand, without opening anything, so that a missing database is told in the
// same words as a refused open.
std::string Missing(const std::string& db) {
  OpenedDatabase missing;
  missing.db = db;
  missing.refusal = OpenRefusal::kMissing;
  return RefusalMessage(missing);
}

// Two names a copy or a merge cannot work with, whatever the drives hold.
void RefuseNamePair(const std::string& first, const std::string& second, const char* verb) {
  switch (CompareNames(first, second)) {
    // The verb completes the sentence, as in "a database cannot be copied onto itself". Both
    // refusals are usage errors, raised before a database is opened or claimed.
    case NamePair::kSame: throw UsageError(std::string("a database cannot be ") + verb + " itself");
    case NamePair::kMixedProtection:
      throw UsageError(first + " and " + second +
                       " are not both protected (a name ending with \"!\") or both unprotected");
    case NamePair::kFine: break;
  }
}

// Checks the names, opens the source shared, claims the target, then copies. An existing target is
// refused by the run itself, through its outcome, unless the request says replace.
int CopyJob(JobRun& job, UtilSession& s, const CopyRequest& request) {
  JobRun::CheckName(request.source);
  JobRun::CheckName(request.target);
  RefuseNamePair(request.source, request.target, "copied onto");
  // The source first: a name that holds no database leaves no lock file
  // under the target's name either.
  const OpenedDatabase source = job.Open(request.source, LockMode::kShared);
  Claim(job, request.target);
  const UtilityOutcome outcome = RunCopy(s, request, source);
  switch (outcome.end) {
    case UtilityEnd::kDone: break;
    case UtilityEnd::kTargetExists:
      throw JobFailure(kJobFailed, request.target + " exists already: give --replace to write over it; nothing was changed.");
    case UtilityEnd::kFailed:
      // The commit stopped half way and the next open finishes it, so this message must not
      // promise that the target is unchanged, as the one below does.
      if (outcome.finished_at_next_open) {
        throw JobFailure(kJobFailed, "the copy to " + request.target + " stopped: " + outcome.error + ".");
      }
      throw JobFailure(kJobFailed, request.target + " was not created: " + outcome.error +
                                       (request.replace ? "; the database of that name is as it was."
                                                        : "; no file of it is left."));
    // The outcome type is shared by all the utilities; an end that does not belong to a copy still
    // counts as a failure.
    default: throw JobFailure(kJobFailed, request.target + " was not created.");
  }
  job.Summary(request.source + ": " + Records(outcome.records) + " copied to " + request.target);
  return kJobDone;
}

// Works like CopyJob, but looks for the old database before claiming anything, and then claims
// both names because the rename changes the files under each.
int RenameJob(JobRun& job, UtilSession& s, const RenameRequest& request) {
  JobRun::CheckName(request.from);
  JobRun::CheckName(request.to);
  if (CompareNames(request.from, request.to) == NamePair::kMixedProtection) {
    throw UsageError("a protected database (a name ending with \"!\") keeps a protected name, an unprotected one "
                     "an unprotected name");
  }
  // A name that holds no database gets no lock file either.
  if (!DatabaseExists(s.drives, request.from)) throw JobFailure(kJobFailed, Missing(request.from));
  Claim(job, request.from);
  Claim(job, request.to);
  const UtilityOutcome outcome = RunRename(s, request);
  switch (outcome.end) {
    case UtilityEnd::kDone: break;
    // The check above ran before the name was claimed, so the database can have gone in between;
    // the run's own finding is reported in the same words.
    case UtilityEnd::kMissing: throw JobFailure(kJobFailed, Missing(request.from));
    case UtilityEnd::kTargetExists:
    // A new name equal to the old one is answered like any other name already taken.
    case UtilityEnd::kSame:
      throw JobFailure(kJobFailed, request.to + " exists already: a rename never writes over a database; nothing was changed.");
    case UtilityEnd::kFailed:
      if (outcome.finished_at_next_open) {
        throw JobFailure(kJobFailed, "the rename of " + request.from + " stopped: " + outcome.error + ".");
      }
      throw JobFailure(kJobFailed, request.from + " was not renamed: " + outcome.error + "; its names are as they were.");
    default: throw JobFailure(kJobFailed, request.from + " was not renamed.");
  }
  job.Summary(request.from + ": renamed to " + request.to);
  return kJobDone;
}

// Success needs more than a finished run: files that could not be removed turn it into a failure,
// while files that were never there are just mentioned.
int DeleteJob(JobRun& job, UtilSession& s, const DeleteRequest& request) {
  JobRun::CheckName(request.db);
  // A name that holds no database gets no lock file either.
  if (!DatabaseExists(s.drives, request.db)) throw JobFailure(kJobFailed, Missing(request.db));
  Claim(job, request.db);
  const UtilityOutcome outcome = RunDelete(s, request);
  switch (outcome.end) {
    case UtilityEnd::kDone: break;
    case UtilityEnd::kMissing: throw JobFailure(kJobFailed, Missing(request.db));
    case UtilityEnd::kFailed:
      if (outcome.finished_at_next_open) {
        throw JobFailure(kJobFailed, "the delete of " + request.db + " stopped: " + outcome.error + ".");
      }
      throw JobFailure(kJobFailed, request.db + " was not deleted: " + outcome.error + "; nothing was changed.");
    default: throw JobFailure(kJobFailed, request.db + " was not deleted.");
  }
  // The header is gone, so the database is; a file left behind is told.
  if (!outcome.left.empty()) {
    // Reported as a failure although the database no longer exists, so that a calling script
    // notices the leftover file.
    throw JobFailure(kJobFailed, request.db + " is deleted, but a file of it is left: " + outcome.left);
  }
  job.Summary(request.db + ": deleted" + (outcome.missing.empty() ? "" : " (" + outcome.missing + " was not there)"));
  return kJobDone;
}

// The first database is opened exclusively because it is rewritten, the second shared because it
// is just read. The open results also supply the layouts for the message about databases that do
// not match.
int MergeJob(JobRun& job, UtilSession& s, const MergeRequest& request) {
  JobRun::CheckName(request.first);
  JobRun::CheckName(request.second);
  RefuseNamePair(request.first, request.second, "merged into");
  // The second is read with the first one's code.
  const OpenedDatabase first = job.Open(request.first, LockMode::kExclusive);
  const OpenedDatabase second = job.Open(request.second, LockMode::kShared);
  const UtilityOutcome outcome = RunMerge(s, request, first, second);
  switch (outcome.end) {
    case UtilityEnd::kDone: break;
    case UtilityEnd::kIncompatible:
      throw JobFailure(kJobFailed, request.first + " and " + request.second +
                                       " do not fit together: records of" +
                                       NumberText(first.layout.record_size()) + " and" +
                                       NumberText(second.layout.record_size()) + " bytes, of" +
                                       NumberText(first.layout.field_count()) + " and" +
                                       NumberText(second.layout.field_count()) +
                                       " fields (a merge needs the same of both); nothing was changed.");
    case UtilityEnd::kTooManyRecords:
      throw JobFailure(kJobFailed, request.first + " would hold more than 9,999 records with those of " +
                                       request.second + "; nothing was changed.");
    case UtilityEnd::kFailed:
      // The claim that the first database is as it was holds just for a failure before the commit;
      // after a half-finished commit the sentence ends at the error.
      throw JobFailure(kJobFailed, "the merge failed: " + outcome.error +
                                       (outcome.finished_at_next_open ? "." : "; " + request.first + " is as it was."));
    default: throw JobFailure(kJobFailed, "the merge was not done.");
  }
  // Two counts are told: the records added from the second database, and the total the first one
  // now holds.
  job.Summary(request.first + ": " + Records(outcome.records) + " merged from " + request.second + ", " +
              GroupedCount(outcome.total) + " in all");
  return kJobDone;
}

}  // namespace

// Reads the words and options, settles all usage errors that need no drive, then hands a request
// to the job of the chosen verb. The value that job returns is the result.
int KxUtilJob(JobHost& host, int argc, const char* const* argv) {
  return RunJob(host, kKxUtilInfo, argc, argv, [](JobRun& job) {
    enum : int { kReplace = 2 };
    std::vector<std::string> words;
    bool replace = false;
    if (auto status = job.Parse({{"replace", false, kReplace}}, [&](int id, const std::string& value) {
          if (id == kReplace) {
            replace = true;
          } else {
            // Anything that is not the --replace option is collected in order: the verb first,
            // then its databases.
            words.push_back(value);
          }
        })) {
      // A status from the parser ends the job here, before a verb is looked for.
      return *status;
    }
    if (words.empty()) throw UsageError("which utility? copy, rename, delete or merge");
    const std::string verb = words[0];
    auto take = [&](size_t count, const char* form) {
      // The count leaves out the verb itself: copy takes 2, so three words must be there.
      if (words.size() != count + 1) throw UsageError(verb + " takes " + form);
    };
    // Tested before --replace, so a mistyped verb is named as the mistake even when the option is
    // given too.
    if (verb != "copy" && verb != "rename" && verb != "delete" && verb != "merge") {
      throw UsageError("'" + verb + "' is no utility: copy, rename, delete or merge");
    }
    if (replace && verb != "copy") throw UsageError("--replace goes with copy only");
    // A job has no chain: no database was handed over to follow.
    ChainContext context;
    UtilSession s(job.platform(), context);
    if (verb == "copy") {
      take(2, "two databases: copy A:FROM B:TO");
      // Names are put in capitals here, so the later comparisons of names and drives need not care
      // how they were typed.
      return CopyJob(job, s, CopyRequest{UpperCase(words[1]), UpperCase(words[2]), replace});
    }
    if (verb == "rename") {
      take(2, "a database and its new name: rename A:OLD NEW");
      RenameRequest request{UpperCase(words[1]), UpperCase(words[2])};
      // The new name stays on the old one's drive.
      if (request.to.find(':') == std::string::npos) {
        // Puts the old name's drive in front: with "A:OLD" and "NEW" the colon is at 1, so the
        // first two characters, "A:", give "A:NEW". If the old name has no colon either, npos + 1
        // wraps to 0 and nothing is added.
        request.to = request.from.substr(0, request.from.find(':') + 1) + request.to;
      } else if (request.to.substr(0, 2) != request.from.substr(0, 2)) {
        // The first two characters, drive letter and colon, are compared: "A:OLD" with "B:NEW" is
        // refused, while "A:OLD" with "A:NEW" goes through.
        throw UsageError("a database is renamed on its own drive: give the new name alone");
      }
      return RenameJob(job, s, request);
    }
    if (verb == "delete") {
      take(1, "one database: delete A:NAME");
      return DeleteJob(job, s, DeleteRequest{UpperCase(words[1])});
    }
    // Merge is the one verb left, since the others have returned and unknown ones were refused
    // above.
    take(2, "two databases: merge A:FIRST A:SECOND (the second into the first)");
    return MergeJob(job, s, MergeRequest{UpperCase(words[1]), UpperCase(words[2])});
  });
}

}  // namespace kx
