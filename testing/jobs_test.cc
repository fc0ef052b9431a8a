// Every program's jobs from the command line, against the dialogues: the
// same work done through a dialogue and through a job leaves the same files,
// byte for byte; and every refusal of a job has its exit status and its one
// line on standard error, and changes no byte of any file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "common/shell/job.h"
#include "export/kx_expor.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "label/kx_label.h"
#include "platform/files/database_lock.h"
#include "platform/files/mapped_file.h"
#include "print/kx_print.h"
#include "sort/kx_sort.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "util/kx_util.h"

namespace kx {
namespace {

// The widths add up to 33 and a record has one byte more, 34 in all, the figure DamagedClients and
// the refusal of a merge rely on.
const std::vector<FieldDef> kClientFields = {{"NAME", 15}, {"CITY", 10}, {"AMOUNT#", 8}};
// BOSTON and AUSTIN occur twice, so a sort by city leaves ties for the second key to settle, and a
// criterion on the city can take more than one record.
const std::vector<std::vector<std::string>> kClients = {
    {"ADAMS", "BOSTON", "12.50"}, {"BROWN", "AUSTIN", "7"}, {"CLARK", "BOSTON", "100.25"},
    {"DAVIS", "DENVER", "3"},     {"EVANS", "AUSTIN", "40"},
};

void Clients(HeadlessMachine& m) { WriteSampleDatabase(m, "A:CLIENTS", kClientFields, kClients); }

// A:CLIENTS with a stray "\" that hides the records behind it, and no end
// marker: work for the repair.
void DamagedClients(HeadlessMachine& m) {
  Clients(m);
  std::string data = m.ReadFile("A:CLIENTS.DTA");
  // 15 + 10 + 8 for the fields and 1 more byte: 34.
  const size_t record_size = 15 + 10 + 8 + 1;
  // Offset 2 * 34 = 68 is the first byte of the third record: CLARK turns into "\LARK", with DAVIS
  // and EVANS behind it.
  data[2 * record_size] = '\\';
  // Five records are 170 bytes; cutting there drops what follows EVANS, the end marker.
  data.resize(5 * record_size);
  m.WriteFile("A:CLIENTS.DTA", data);
}

// The report program's formats on drive A: SALES lists NAME, CITY and
// AMOUNT#; LABELS is NAME and CITY on lines of their own.
void Formats(HeadlessMachine& m) {
  m.WriteFile("A:SALES.RPT", ":SALES\r\n 1\r\n 2\r\n 3\r\n");
  m.WriteFile("A:LABELS.RPT", ":\r\n 1\r\n0\r\n 2\r\n0\r\n");
}

// A:CLIENTS handed over by the main program (LIS), and the formats.
void ClientsToList(HeadlessMachine& m) {
  // The dialogue is started directly with Run, so the database has to be in the machine's context
  // beforehand. The job gets the same setup but is told the database in its arguments.
  OpenSampleDatabase(m, "A:CLIENTS", kClientFields, kClients);
  Formats(m);
}

// A labels list file of five labels of three lines.
void LabelsList(HeadlessMachine& m) {
  std::string list;
  // One label is name, city and an empty line, for example "ADAMS\r\nBOSTON\r\n\r\n".
  for (const auto& client : kClients) list += client[0] + "\r\n" + client[1] + "\r\n\r\n";
  m.WriteFile("B:LABELS.LST", list);
}

// Makes the dialogue half of a report case. The script is captured by value because the returned
// function runs after the argument is gone. A script must lead the program to its end: keys that
// run out mean it was still asking something, and the screen is then dumped.
std::function<void(HeadlessMachine&)> Print(std::string script) {
  return [script](HeadlessMachine& m) {
    const RunResult r = m.Run(RunKxPrint, script);
    EXPECT_FALSE(r.keys_ran_out) << m.console.Dump();
  };
}

// For arguments that do not depend on the machine. A case that needs a path made on the machine,
// such as that of a code file or of a link, has its own function instead.
std::function<std::vector<std::string>(HeadlessMachine&)> Args(std::vector<std::string> args) {
  return [args](HeadlessMachine&) { return args; };
}

// A:CLIENTS as the main program hands it over (the sort's start).
void HandedClients(HeadlessMachine& m) { OpenSampleDatabase(m, "A:CLIENTS", kClientFields, kClients); }

// A:CLIENTS and B:MORE of the same layout: work for the utilities.
void ClientsAndMore(HeadlessMachine& m) {
  Clients(m);
  // The same fields as A:CLIENTS, so the merge fits; as a copy target it is an existing database
  // that has to be replaced.
  WriteSampleDatabase(m, "B:MORE", kClientFields, {{"FOX", "ELGIN", "1"}, {"GRAY", "FARGO", "2"}});
}

// Runs the utilities program on a script that ends at its menu.
void Utility(HeadlessMachine& m, const std::string& script) {
  const RunResult r = m.Run(RunKxUtil, script);
  // Here the keys are meant to run out, unlike in Print: the utilities come back to their menu and
  // wait. The prompt in row 25 proves that the script ended at the menu and not at a question
  // halfway.
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Select a number:") << m.console.Dump();}

// Exports A:CLIENTS as the user does it: the main program opens it, and its
// utilities menu (EXP) leads to the export program, which is told the
// database, the format and the drive B. `pauses` are the Enters the export
// waits for before it hands back.
std::function<void(HeadlessMachine&)> ExportFromBase(const std::string& format, int pauses) {
  return [format, pauses](HeadlessMachine& m) {
    // The first part opens A:CLIENTS in the main program, {F8}4 leads to the export, and the
    // database is then named again for it. The last two answers are the format letter and drive B.
    std::string script = "A{ENTER}CLIENTS{ENTER}{F8}4{ENTER}A{ENTER}CLIENTS{ENTER}" + format + "{ENTER}B{ENTER}";
    for (int i = 0; i < pauses; ++i) script += "{ENTER}";
    const RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-EXPOR", RunKxExpor}}, "KX-BASE", script);
    // last_program shows that control came back from the export. The main program then waits at
    // its command line, so running out of keys is the expected end.
    EXPECT_EQ(m.last_program, "KX-BASE") << m.console.Dump();
    EXPECT_EQ(m.console.RowText(25), "Your Command:") << m.console.Dump();
    EXPECT_TRUE(r.keys_ran_out);
  };
}

// A:CLIENTS and an input file for the import on drive B.
std::function<void(HeadlessMachine&)> ClientsAndInput(std::string file, std::string bytes) {
  return [file, bytes](HeadlessMachine& m) {
    Clients(m);
    m.WriteFile(file, bytes);
  };
}

// The import program asked at a terminal, so that it asks whether to add
// or replace.
std::function<void(HeadlessMachine&)> Import(std::string answers) {
  return [answers](HeadlessMachine& m) {
    // Without a terminal the import replaces without asking, and the last answer, A or R, would
    // have no question to go to.
    m.line_console.set_input_terminal(true);
    EXPECT_EQ(m.RunLines(KxImpor, answers), 0) << m.line_console.transcript();
  };
}

// Two clients as each import format has them; the DIF as the export program
// writes it, with its two heading rows.
const char kMailMergeInput[] = "\"FOX\",\"ELGIN\",1\r\n\"GRAY\",\"FARGO, ND\",2.5\r\n";
// Columns go by position, 15, 10 and 8 characters as the fields are wide; there are no separators
// or quotes.
const char kTextInput[] = "FOX            ELGIN     1       \r\nGRAY           FARGO     2.5     \r\n";
// The first line names the fields. "FARGO, ND" is quoted because of its comma and, at 9
// characters, fits the 10 of CITY.
const char kCsvInput[] = "NAME,CITY,AMOUNT#\r\nFOX,ELGIN,1\r\nGRAY,\"FARGO, ND\",2.5\r\n";
// After the header a row begins with BOT; "1,0" introduces a text on the next line, while "0,2.5"
// carries the number 2.5 itself and is followed by V. EOD ends the data. The second row holds
// rules of 15, 10 and 8 signs, the widths of the fields.
const char kDifInput[] =
    "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,2\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n"
    "-1,0\r\nBOT\r\n1,0\r\n\"NAME\"\r\n1,0\r\n\"CITY\"\r\n1,0\r\n\"AMOUNT#\"\r\n"
    "-1,0\r\nBOT\r\n1,0\r\n\"===============\"\r\n1,0\r\n\"==========\"\r\n1,0\r\n\"========\"\r\n"
    "-1,0\r\nBOT\r\n1,0\r\n\"FOX\"\r\n1,0\r\n\"ELGIN\"\r\n0,1\r\nV\r\n"
    "-1,0\r\nBOT\r\n1,0\r\n\"GRAY\"\r\n1,0\r\n\"FARGO\"\r\n0,2.5\r\nV\r\n-1,0\r\nEOD\r\n";

// One piece of work done twice. `setup` runs on two separate machines, `dialogue` on one and `job`
// with `args` on the other. `args` takes the machine because some arguments are paths made on it,
// and it is called after the setup.
struct SameWork {
  const char* what;
  std::function<void(HeadlessMachine&)> setup;
  std::function<void(HeadlessMachine&)> dialogue;
  JobFunction job;
  std::function<std::vector<std::string>(HeadlessMachine&)> args;
};

// Compares a dialogue with a job by what they leave behind: the files on the drives and the
// printer's jobs. Screens and messages are not compared with each other, since the two talk to the
// user differently.
TEST(Jobs, DialogueAndJobLeaveTheSameFiles) {
  // Scripts and arguments must be kept in step by hand: an answer changed on one side needs its
  // option changed on the other. In the first report CI, AM and NA are beginnings of CITY, AMOUNT#
  // and NAME, and the criteria apply in the order given: BOSTON or an amount over 20 takes ADAMS,
  // CLARK and EVANS, and the third criterion is then joined to that result by "and". The import
  // cases set the answers A and R against --add and --replace; the DIF case also names its file
  // and database in lower case.
  const SameWork cases[] = {
      {"repair", DamagedClients, [](HeadlessMachine& m) { EXPECT_EQ(m.RunLines(KxFix, "A\nCLIENTS\n"), 0); },
       KxFixJob, Args({"A:CLIENTS"})},

      // The report program: the dialogue reached by LIS, the job naming
      // the database.
      {"kx-print: report to a list file, criteria joined left to right, subtotals", ClientsToList,
       Print("SALES{ENTER}D{ENTER}R{ENTER}B{ENTER}sales{ENTER}CI{ENTER}S{ENTER}"
             "CITY{ENTER}={ENTER}BOSTON{ENTER}O{ENTER}AM{ENTER}>{ENTER}20{ENTER}A{ENTER}NA{ENTER}<>{ENTER}>LAR{ENTER}E{ENTER}"
             "{WAIT}Q{ENTER}"),
       KxPrintJob,
       Args({"A:CLIENTS", "--format", "SALES", "--field", "CITY", "--compare", "=", "--value", "BOSTON", "--or", "--field",
        "AM", "--compare", ">", "--value", "20", "--and", "--field", "NA", "--compare", "<>", "--value", ">LAR",
        "--subtotal", "CI", "--output", "B:sales"})},
      {"kx-print: labels to a list file", ClientsToList,
       Print("LABELS{ENTER}L{ENTER}D{ENTER}L{ENTER}B{ENTER}LABELS{ENTER}A{ENTER}{WAIT}Q{ENTER}"), KxPrintJob,
       Args({"A:CLIENTS", "--format", "LABELS", "--labels", "--output", "B:LABELS"})},
      {"kx-print: clone with a new length, protected by its own code", ClientsToList,
       Print("SALES{ENTER}D{ENTER}C{ENTER}Y{ENTER}CITY{ENTER}5{ENTER}{ENTER}B{ENTER}NEW!{ENTER}KEY9{ENTER}"
             "S{ENTER}AMOUNT#{ENTER}>{ENTER}5{ENTER}E{ENTER}{WAIT}Q{ENTER}"),
       KxPrintJob,
       [](HeadlessMachine& m) {
         // The code goes in a file, not in an argument. The file is written on the job's machine
         // alone, after `before` was taken, so it has to lie outside the drive folders; on one of
         // them it would make the two sets of files differ. CITY=5 matches the dialogue's answers
         // CITY and 5.
         return std::vector<std::string>{"A:CLIENTS", "--format", "SALES", "--clone", "B:NEW!", "--length", "CITY=5",
                                         "--new-code-file", WriteCodeFile(m, "KEY9"), "--field", "AMOUNT#",
                                         "--compare", ">", "--value", "5"};
       }},
      // The label printer: its printer's bytes.
      {"kx-label: three across, from the second label, two copies", LabelsList,
       [](HeadlessMachine& m) { EXPECT_EQ(m.RunLines(KxLabel, "B\nLABELS\n3\n3\n31\n2\n2\nL\n"), 0); },
       KxLabelJob, Args({"B:LABELS", "--across", "3", "--first", "3", "--second", "31", "--first-label", "2",
                         "--copies", "2"})},
      // kx-sort and kx-util.
      {"kx-sort: sorted index", HandedClients,
       [](HeadlessMachine& m) {
         // CITY,1,3 takes three characters from the first: AUS, BOS and DEN. BROWN and EVANS tie
         // on AUS, ADAMS and CLARK on BOS, and AMOUNT#, descending, decides between them. The B is
         // the work drive, and Q ends the program, so the keys must not run out.
         RunResult r = m.Run(RunKxSort, "CITY,1,3{ENTER}A{ENTER}AMOUNT#{ENTER}D{ENTER}{ENTER}B{ENTER}Q{ENTER}");
         EXPECT_FALSE(r.keys_ran_out) << m.console.Dump();
       },
       KxSortJob, Args({"A:CLIENTS", "--key", "CITY,1,3", "--key", "AMOUNT#", "--descending", "--work-drive", "B"})},
      {"kx-util: copy over an old copy", ClientsAndMore,
       [](HeadlessMachine& m) { Utility(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}MORE{ENTER}Y{ENTER}{ENTER}"); },
       KxUtilJob, Args({"copy", "A:CLIENTS", "B:MORE", "--replace"})},
      {"kx-util: rename", ClientsAndMore,
       [](HeadlessMachine& m) { Utility(m, "2{ENTER}A{ENTER}CLIENTS{ENTER}NEWNAME{ENTER}{ENTER}"); }, KxUtilJob,
       Args({"rename", "A:CLIENTS", "NEWNAME"})},
      {"kx-util: delete", ClientsAndMore,
       [](HeadlessMachine& m) { Utility(m, "3{ENTER}B{ENTER}MORE{ENTER}{ENTER}"); }, KxUtilJob, Args({"delete", "B:MORE"})},
      {"kx-util: merge", ClientsAndMore,
       [](HeadlessMachine& m) { Utility(m, "5{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}MORE{ENTER}{ENTER}"); },
       KxUtilJob, Args({"merge", "A:CLIENTS", "B:MORE"})},

      // kx-expor: the dialogue reached from the main program's EXP; the
      // cell file's last line carries the count the main program keeps.
      {"kx-expor: mail-merge", Clients, ExportFromBase("M", 2), KxExporJob,
       Args({"A:CLIENTS", "--format", "mailmerge", "--output", "B:"})},
      {"kx-expor: cells", Clients, ExportFromBase("V", 2), KxExporJob,
       Args({"A:CLIENTS", "--format", "cells", "--output", "B:"})},
      {"kx-expor: DIF", Clients, ExportFromBase("D", 2), KxExporJob,
       Args({"A:CLIENTS", "--format", "dif", "--output", "b:"})},
      {"kx-expor: text", Clients, ExportFromBase("T", 1), KxExporJob,
       Args({"A:CLIENTS", "--format", "text", "--output", "B:"})},
      {"kx-expor: CSV", Clients, ExportFromBase("C", 2), KxExporJob,
       Args({"A:CLIENTS", "--format", "csv", "--output", "B:"})},
      // kx-impor: each format, added after the records there or in their
      // place.
      {"kx-impor: mail-merge, added", ClientsAndInput("B:IN.WS", kMailMergeInput), Import("B\nIN.WS\nA\nCLIENTS\n1\nA\n"),
       KxImporJob, Args({"B:IN.WS", "A:CLIENTS", "--format", "mailmerge", "--add"})},
      {"kx-impor: text, replacing", ClientsAndInput("B:IN.TXT", kTextInput), Import("B\nIN.TXT\nA\nCLIENTS\n2\nR\n"),
       KxImporJob, Args({"B:IN.TXT", "A:CLIENTS", "--format", "text", "--replace"})},
      {"kx-impor: DIF with its heading rows, added", ClientsAndInput("B:IN.DIF", kDifInput),
       Import("B\nIN.DIF\nA\nCLIENTS\n3\nA\n"), KxImporJob,
       Args({"b:in.dif", "a:clients", "--format", "dif", "--add"})},
      {"kx-impor: CSV, replacing", ClientsAndInput("B:IN.CSV", kCsvInput), Import("B\nIN.CSV\nA\nCLIENTS\n4\nR\n"),
       KxImporJob, Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--replace"})},
  };
  for (const SameWork& c : cases) {
    SCOPED_TRACE(c.what);
    // Two machines have two roots, so neither run can see the other's files or locks.
    HeadlessMachine by_dialogue, by_job;
    c.setup(by_dialogue);
    c.setup(by_job);
    const auto before = by_job.DriveFiles();
    c.dialogue(by_dialogue);
    const JobResult job = by_job.RunJob(c.job, c.args(by_job));
    EXPECT_EQ(job.status, kJobDone) << job.err;
    // A job reports on standard error; standard output stays empty, also when it succeeds.
    EXPECT_EQ(job.out, "");
    const auto after = by_job.DriveFiles();
    // Guards against a case in which both sides do nothing and so agree. The label printer's work
    // is in its output and not in a file, hence the second condition.
    EXPECT_TRUE(after != before || !by_job.printer.output().empty()) << "the job did nothing";
    // Names and bytes both count: a file missing on one side, or a temporary one left over, fails
    // the case.
    EXPECT_EQ(after, by_dialogue.DriveFiles());
    EXPECT_EQ(by_job.printer.jobs(), by_dialogue.printer.jobs());
  }
}

// A job that must not do its work. `status` tells the kinds apart: kJobUsage for arguments that
// make no sense, kJobInUse for a lock or work file held elsewhere, kJobFailed for the rest, such
// as a missing or damaged database or a wrong code. `says` is searched for in standard error and
// need not be the whole line.
struct Refusal {
  const char* what;
  std::function<void(HeadlessMachine&)> setup;
  JobFunction job;
  std::function<std::vector<std::string>(HeadlessMachine&)> args;
  int status;
  std::string says;  // a part of the one line on standard error
};

const char kCsvInputForLink[] = "NAME,CITY,AMOUNT#\r\nFOX,ELGIN,1\r\n";

// The access code is KX; the cases with a wrong code give XY.
void ProtectedClients(HeadlessMachine& m) { WriteSampleDatabase(m, "A:SAFE!", kClientFields, kClients, "KX"); }

// Another program holds A:CLIENTS as a writer for as long as the machine
// lives.
void ClientsInUse(HeadlessMachine& m) {
  Clients(m);
  // Static, because the lock has to be held after this function returns, while the job runs. The
  // object lives on between calls, so ReleaseAll first drops the lock taken on an earlier machine.
  // Being separate from the machine's own `locks`, it acts as another program.
  static DatabaseLocks other;
  other.ReleaseAll();
  ASSERT_EQ(other.Lock(m.drives, "A:CLIENTS", LockMode::kExclusive), LockResult::kHeld);
}

// Another program holds B:NEW, the name of a clone to be made.
void CloneTargetInUse(HeadlessMachine& m) {
  Clients(m);
  // B:NEW does not exist here; the lock on the name alone must stop the clone.
  static DatabaseLocks other;
  other.ReleaseAll();
  ASSERT_EQ(other.Lock(m.drives, "B:NEW", LockMode::kExclusive), LockResult::kHeld);
}

void DamagedHeader(HeadlessMachine& m) {
  Clients(m);
  // The file is there but empty, which makes a damaged database and not a missing one; the refusal
  // says that it defines no field.
  m.WriteFile("A:CLIENTS.HDR", "");
}

// The same setups with the report formats on drive A.
std::function<void(HeadlessMachine&)> WithFormats(std::function<void(HeadlessMachine&)> setup) {
  return [setup](HeadlessMachine& m) {
    setup(m);
    Formats(m);
  };
}

// Another program holds B:MORE as a reader.
void MoreInUse(HeadlessMachine& m) {
  ClientsAndMore(m);
  static DatabaseLocks other;
  other.ReleaseAll();
  // A shared lock is enough: the copy with --replace would overwrite B:MORE, and a database
  // somebody reads must not be replaced.
  ASSERT_EQ(other.Lock(m.drives, "B:MORE", LockMode::kShared), LockResult::kHeld);
}

// Another sort is using the work file of drive A.
void WorkAreaInUse(HeadlessMachine& m) {
  Clients(m);
  // Kept open for the same reason as the static locks above, and closed first because it may still
  // hold the work file of an earlier machine. The snapshot is taken after this, so whatever the
  // open work file puts on drive A must be unchanged after the refusal.
  static MappedFile other_work_file;
  other_work_file.Close();
  ASSERT_TRUE(other_work_file.Open(m.DrivePath('A') / "SORTWORK.$$$", 4));
}

void DamagedMore(HeadlessMachine& m) {
  ClientsAndMore(m);
  // The header now names a single field over records that have three. The merge has to notice this
  // in the second database before it changes A:CLIENTS.
  m.WriteFile("B:MORE.HDR", "NAME\r\n 99\r\n");
}

// A:CLIENTS, and in the data folder a link "link.csv" to a file outside it.
void WithLinkOnDriveRoot(HeadlessMachine& m) {
  Clients(m);
  m.WriteFile("B:TARGET.CSV", kCsvInputForLink);
  // The link lies in the root and not in a drive folder, so DriveFiles does not list it; its
  // target is on drive B, where a write through the link would show as a changed TARGET.CSV.
  std::filesystem::create_symlink(m.DrivePath('B') / "TARGET.CSV", m.root() / "link.csv");
}

// The refusals of the import, with an input file there.
void ClientsInUseWithInput(HeadlessMachine& m) {
  // The input file is a good one, so that the lock is the reason for the refusal; the two setups
  // after this do the same for a damaged header and a protected database.
  ClientsInUse(m);
  m.WriteFile("B:IN.CSV", kCsvInputForLink);
}
void DamagedHeaderWithInput(HeadlessMachine& m) {
  DamagedHeader(m);
  m.WriteFile("B:IN.CSV", kCsvInputForLink);
}
void ProtectedClientsWithInput(HeadlessMachine& m) {
  ProtectedClients(m);
  m.WriteFile("B:IN.CSV", kCsvInputForLink);
}

// B:WIDE has the fields of A:CLIENTS with a longer CITY.
void OtherLayout(HeadlessMachine& m) {
  Clients(m);
  // CITY is one wider: 15 + 11 + 8 + 1 = 35 bytes against 34, the two sizes the refusal names.
  WriteSampleDatabase(m, "B:WIDE", {{"NAME", 15}, {"CITY", 11}, {"AMOUNT#", 8}}, {{"FOX", "ELGIN", "1"}});}

// Runs jobs that cannot do their work and checks the exit status, the message and that the drives
// are as they were. A new refusal needs a setup in which nothing else is wrong, or another check
// may answer first.
TEST(Jobs, EveryRefusalHasItsStatusAndChangesNothing) {
  // In the merge into a database in use, the second database, A:CLIENTS2, does not exist, yet the
  // lock on the first is reported, so the order of the checks is part of what is tested. Eleven
  // keys are one above the limit of ten, and --across 11 is one above its highest value. Field
  // names differ by program: kx-print looks for a field whose name begins as given, while kx-sort
  // wants the whole name; both refuse a name typed in lower case.
  const Refusal cases[] = {
      {"repair: no database named", Clients, KxFixJob, Args({}), kJobUsage, "which database?"},
      {"repair: two databases", Clients, KxFixJob, Args({"A:CLIENTS", "A:OTHER"}), kJobUsage, "one database"},
      {"repair: an unknown option", Clients, KxFixJob, Args({"A:CLIENTS", "--fast"}), kJobUsage,
       "argument not understood: '--fast'"},
      {"repair: missing", Clients, KxFixJob, Args({"A:NONE"}), kJobFailed, "There is no database A:NONE"},
      {"repair: a bad name", Clients, KxFixJob, Args({"CLIENTS"}), kJobFailed, "not a database name"},
      {"repair: in use", ClientsInUse, KxFixJob, Args({"A:CLIENTS"}), kJobInUse,
       "A:CLIENTS is in use by another program"},
      {"repair: damaged", DamagedHeader, KxFixJob, Args({"A:CLIENTS"}), kJobFailed,
       "A:CLIENTS.HDR is damaged: it defines no field."},
      {"repair: no code", ProtectedClients, KxFixJob, Args({"A:SAFE!"}), kJobFailed, "needs its access code"},
      {"repair: wrong code", ProtectedClients, KxFixJob,
       [](HeadlessMachine& m) { return std::vector<std::string>{"A:SAFE!", "--code-file", WriteCodeFile(m, "XY")}; },
       kJobFailed, "The access code does not open A:SAFE!."},

      {"kx-print: missing", WithFormats(Clients), KxPrintJob,
       Args({"A:NONE", "--format", "SALES", "--output", "B:OUT"}), kJobFailed, "There is no database A:NONE"},
      {"kx-print: in use", WithFormats(ClientsInUse), KxPrintJob,
       Args({"A:CLIENTS", "--format", "SALES", "--output", "B:OUT"}), kJobInUse,
       "A:CLIENTS is in use by another program"},
      {"kx-print: clone onto a database in use", WithFormats(CloneTargetInUse), KxPrintJob,
       Args({"A:CLIENTS", "--format", "SALES", "--clone", "B:NEW"}), kJobInUse, "B:NEW is in use by another program"},
      {"kx-print: damaged", WithFormats(DamagedHeader), KxPrintJob,
       Args({"A:CLIENTS", "--format", "SALES", "--output", "B:OUT"}), kJobFailed,
       "A:CLIENTS.HDR is damaged: it defines no field."},
      {"kx-print: wrong code", WithFormats(ProtectedClients), KxPrintJob,
       [](HeadlessMachine& m) {
         return std::vector<std::string>{"A:SAFE!", "--format", "SALES", "--output", "B:OUT", "--code-file",
                                         WriteCodeFile(m, "XY")};
       },
       kJobFailed, "The access code does not open A:SAFE!."},
      {"kx-print: bad field", WithFormats(Clients), KxPrintJob,
       Args({"A:CLIENTS", "--format", "SALES", "--field", "CITY", "--compare", "=", "--value", "X", "--and", "--field",
             "ZIP", "--compare", "=", "--value", "1", "--output", "B:OUT"}),
       kJobFailed, "--field ZIP: A:CLIENTS has no field whose name begins so; its fields: NAME, CITY, AMOUNT#"},
      {"kx-print: bad subtotal field", WithFormats(Clients), KxPrintJob,
       Args({"A:CLIENTS", "--format", "SALES", "--subtotal", "city", "--output", "B:OUT"}), kJobFailed,
       "--subtotal city: A:CLIENTS has no field"},
      {"kx-print: missing format", WithFormats(Clients), KxPrintJob,
       Args({"A:CLIENTS", "--format", "MONTHLY", "--output", "B:OUT"}), kJobFailed,
       "there is no report format A:MONTHLY.RPT"},
      {"kx-label: missing list file", LabelsList, KxLabelJob,
       Args({"B:NONE", "--across", "3", "--first", "3", "--second", "31"}), kJobFailed, "B:NONE: File Not Found"},
      {"kx-label: no positions", LabelsList, KxLabelJob, Args({"B:LABELS", "--across", "3"}), kJobUsage,
       "give --across, --first and --second, or --sheet"},
      {"kx-label: a sheet and positions", LabelsList, KxLabelJob, Args({"B:LABELS", "--sheet", "5160", "--across", "3"}),
       kJobUsage, "--sheet takes the place of"},
      {"kx-label: a sheet on the line printer", LabelsList, KxLabelJob, Args({"B:LABELS", "--sheet", "5160"}),
       kJobFailed, "--sheet needs the PDF printer"},
      {"kx-label: labels too narrow", LabelsList, KxLabelJob,
       Args({"B:LABELS", "--across", "3", "--first", "3", "--second", "5"}), kJobUsage, "6 to 99 positions"},
      {"kx-label: too many across", LabelsList, KxLabelJob,
       Args({"B:LABELS", "--across", "11", "--first", "3", "--second", "31"}), kJobUsage,
       "--across takes a whole number from 1 to 10, not '11'"},

      // kx-sort
      {"kx-sort: no key", Clients, KxSortJob, Args({"A:CLIENTS"}), kJobUsage, "give --key FIELD"},
      {"kx-sort: eleven keys", Clients, KxSortJob,
       Args({"A:CLIENTS", "--key", "NAME", "--key", "NAME", "--key", "NAME", "--key", "NAME", "--key", "NAME",
             "--key", "NAME", "--key", "NAME", "--key", "NAME", "--key", "NAME", "--key", "NAME", "--key", "NAME"}),
       kJobUsage, "at most ten --key"},
      {"kx-sort: a bad part of a field", Clients, KxSortJob, Args({"A:CLIENTS", "--key", "NAME,0,2"}), kJobUsage,
       "--key NAME,0,2: a part of a field is FIELD,START,WIDTH"},
      {"kx-sort: descending before a key", Clients, KxSortJob, Args({"A:CLIENTS", "--descending", "--key", "NAME"}),
       kJobUsage, "--descending applies to the --key before it"},
      {"kx-sort: a bad work drive", Clients, KxSortJob, Args({"A:CLIENTS", "--key", "NAME", "--work-drive", "Z"}),
       kJobUsage, "--work-drive takes a drive letter"},
      {"kx-sort: missing", Clients, KxSortJob, Args({"A:NONE", "--key", "NAME"}), kJobFailed,
       "There is no database A:NONE"},
      {"kx-sort: in use", ClientsInUse, KxSortJob, Args({"A:CLIENTS", "--key", "NAME"}), kJobInUse,
       "A:CLIENTS is in use by another program"},
      {"kx-sort: work drive in use", WorkAreaInUse, KxSortJob, Args({"A:CLIENTS", "--key", "NAME"}), kJobInUse,
       "Work area on A: is in use by another sort"},
      {"kx-sort: damaged", DamagedHeader, KxSortJob, Args({"A:CLIENTS", "--key", "NAME"}), kJobFailed,
       "A:CLIENTS.HDR is damaged"},
      {"kx-sort: wrong code", ProtectedClients, KxSortJob,
       [](HeadlessMachine& m) {
         return std::vector<std::string>{"A:SAFE!", "--key", "NAME", "--code-file", WriteCodeFile(m, "XY")};
       },
       kJobFailed, "The access code does not open A:SAFE!."},
      {"kx-sort: bad field", Clients, KxSortJob, Args({"A:CLIENTS", "--key", "NAME", "--key", "ZIP"}), kJobFailed,
       "--key ZIP: A:CLIENTS has no field of that name (its fields: NAME, CITY, AMOUNT#)"},
      {"kx-sort: a field name is not upper-cased", Clients, KxSortJob, Args({"A:CLIENTS", "--key", "name"}),
       kJobFailed, "--key name: A:CLIENTS has no field of that name"},

      // kx-util
      {"kx-util: no utility", ClientsAndMore, KxUtilJob, Args({}), kJobUsage, "which utility?"},
      {"kx-util: an unknown utility", ClientsAndMore, KxUtilJob, Args({"move", "A:CLIENTS", "B:X"}), kJobUsage,
       "'move' is no utility"},
      {"kx-util: a copy of one name", ClientsAndMore, KxUtilJob, Args({"copy", "A:CLIENTS"}), kJobUsage,
       "copy takes two databases"},
      {"kx-util: --replace beside a delete", ClientsAndMore, KxUtilJob, Args({"delete", "B:MORE", "--replace"}),
       kJobUsage, "--replace goes with copy only"},
      {"kx-util: a copy onto itself", ClientsAndMore, KxUtilJob, Args({"copy", "A:CLIENTS", "A:CLIENTS"}), kJobUsage,
       "cannot be copied onto itself"},
      {"kx-util: a copy of a protected database to a plain name", ProtectedClients, KxUtilJob,
       Args({"copy", "A:SAFE!", "B:SAFE"}), kJobUsage, "are not both protected"},
      {"kx-util: a copy onto a database without --replace", ClientsAndMore, KxUtilJob,
       Args({"copy", "A:CLIENTS", "B:MORE"}), kJobFailed, "B:MORE exists already: give --replace"},
      {"kx-util: a copy of a missing database", ClientsAndMore, KxUtilJob, Args({"copy", "A:NONE", "B:NEW"}),
       kJobFailed, "There is no database A:NONE"},
      {"kx-util: a copy of a database being changed", ClientsInUse, KxUtilJob, Args({"copy", "A:CLIENTS", "B:NEW"}),
       kJobInUse, "A:CLIENTS is in use by another program"},
      {"kx-util: a copy onto a database in use", MoreInUse, KxUtilJob,
       Args({"copy", "A:CLIENTS", "B:MORE", "--replace"}), kJobInUse, "B:MORE is in use by another program"},
      {"kx-util: a copy of a damaged database", DamagedHeader, KxUtilJob, Args({"copy", "A:CLIENTS", "B:NEW"}),
       kJobFailed, "A:CLIENTS.HDR is damaged"},
      {"kx-util: a copy with a wrong code", ProtectedClients, KxUtilJob,
       [](HeadlessMachine& m) {
         // Both names end in "!", since a copy from a protected name to a plain one is refused as
         // wrong usage, with another status. B:SAFE! must not appear after the refusal.
         return std::vector<std::string>{"copy", "A:SAFE!", "B:SAFE!", "--code-file", WriteCodeFile(m, "XY")};
       },
       kJobFailed, "The access code does not open A:SAFE!."},
      {"kx-util: a rename of a missing database", ClientsAndMore, KxUtilJob, Args({"rename", "A:NONE", "NEW"}),
       kJobFailed, "There is no database A:NONE"},
      {"kx-util: a rename to a name taken", ClientsAndMore, KxUtilJob, Args({"rename", "B:MORE", "B:MORE"}),
       kJobFailed, "B:MORE exists already"},
      {"kx-util: a rename to another drive", ClientsAndMore, KxUtilJob, Args({"rename", "A:CLIENTS", "B:NEW"}),
       kJobUsage, "renamed on its own drive"},
      {"kx-util: a rename of a database in use", ClientsInUse, KxUtilJob, Args({"rename", "A:CLIENTS", "NEW"}),
       kJobInUse, "A:CLIENTS is in use by another program"},
      {"kx-util: a delete of a missing database", ClientsAndMore, KxUtilJob, Args({"delete", "A:NONE"}), kJobFailed,
       "There is no database A:NONE"},
      {"kx-util: a delete of a database in use", ClientsInUse, KxUtilJob, Args({"delete", "A:CLIENTS"}), kJobInUse,
       "A:CLIENTS is in use by another program"},
      {"kx-util: a merge into itself", ClientsAndMore, KxUtilJob, Args({"merge", "A:CLIENTS", "A:CLIENTS"}),
       kJobUsage, "cannot be merged into itself"},
      {"kx-util: a merge of a missing database", ClientsAndMore, KxUtilJob, Args({"merge", "A:CLIENTS", "B:NONE"}),
       kJobFailed, "There is no database B:NONE"},
      {"kx-util: a merge into a database in use", ClientsInUse, KxUtilJob, Args({"merge", "A:CLIENTS", "A:CLIENTS2"}),
       kJobInUse, "A:CLIENTS is in use by another program"},
      {"kx-util: a merge of a damaged database", DamagedMore, KxUtilJob, Args({"merge", "A:CLIENTS", "B:MORE"}),
       kJobFailed, "B:MORE.HDR is damaged"},
      {"kx-util: a merge with a wrong code", ProtectedClients, KxUtilJob,
       [](HeadlessMachine& m) {
         // A:SAFE2! does not exist, but the expected message is about the code of A:SAFE!: the
         // first database is dealt with before the second is missed.
         return std::vector<std::string>{"merge", "A:SAFE!", "A:SAFE2!", "--code-file", WriteCodeFile(m, "XY")};
       },
       kJobFailed, "The access code does not open A:SAFE!."},
      {"kx-util: a merge of databases that do not fit", OtherLayout, KxUtilJob, Args({"merge", "A:CLIENTS", "B:WIDE"}),
       kJobFailed, "do not fit together: records of 34 and 35 bytes"},

      // kx-expor
      {"kx-expor: no format", Clients, KxExporJob, Args({"A:CLIENTS", "--output", "B:"}), kJobUsage,
       "which format?"},
      {"kx-expor: a format that does not exist", Clients, KxExporJob,
       Args({"A:CLIENTS", "--format", "xls", "--output", "B:"}), kJobUsage,
       "--format xls: the formats are mailmerge, cells, dif, text and csv"},
      {"kx-expor: a drive file of another name", Clients, KxExporJob,
       Args({"A:CLIENTS", "--format", "csv", "--output", "B:OUT.CSV"}), kJobUsage, "a drive is given as B: alone"},
      {"kx-expor: an option of another program", Clients, KxExporJob,
       Args({"A:CLIENTS", "--format", "csv", "--key", "NAME"}), kJobUsage, "argument not understood: '--key'"},
      {"kx-expor: missing", Clients, KxExporJob, Args({"A:NONE", "--format", "csv", "--output", "B:"}), kJobFailed,
       "There is no database A:NONE"},
      {"kx-expor: in use", ClientsInUse, KxExporJob, Args({"A:CLIENTS", "--format", "csv", "--output", "B:"}),
       kJobInUse, "A:CLIENTS is in use by another program"},
      {"kx-expor: damaged", DamagedHeader, KxExporJob, Args({"A:CLIENTS", "--format", "dif", "--output", "B:"}),
       kJobFailed, "A:CLIENTS.HDR is damaged: it defines no field."},
      {"kx-expor: wrong code", ProtectedClients, KxExporJob,
       [](HeadlessMachine& m) {
         return std::vector<std::string>{"A:SAFE!", "--format", "csv", "--output", "B:", "--code-file",
                                         WriteCodeFile(m, "XY")};
       },
       kJobFailed, "The access code does not open A:SAFE!."},
      {"kx-expor: onto a link", WithLinkOnDriveRoot, KxExporJob,
       [](HeadlessMachine& m) {
         // The link is given by its path, which depends on the machine's temporary root; the
         // expected text therefore starts at link.csv.
         return std::vector<std::string>{"A:CLIENTS", "--format", "csv", "--output", (m.root() / "link.csv").string()};
       },
       kJobFailed, "link.csv: Not a Regular File"},

      // kx-impor
      {"kx-impor: no database", ClientsAndInput("B:IN.CSV", kCsvInput), KxImporJob,
       Args({"B:IN.CSV", "--format", "csv"}), kJobUsage, "which input file and which database?"},
      {"kx-impor: a format that does not exist", ClientsAndInput("B:IN.CSV", kCsvInput), KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "cells", "--add"}), kJobUsage,
       "--format cells: the formats are mailmerge, text, dif and csv"},
      {"kx-impor: add and replace at once", ClientsAndInput("B:IN.CSV", kCsvInput), KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--add", "--replace"}), kJobUsage,
       "--add and --replace do not go together"},
      {"kx-impor: records there, neither add nor replace", ClientsAndInput("B:IN.CSV", kCsvInput), KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv"}), kJobFailed,
       "A:CLIENTS holds 5 records: give --add or --replace; nothing was imported"},
      {"kx-impor: missing input file", Clients, KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--add"}), kJobFailed, "B:IN.CSV: File Not Found"},
      {"kx-impor: an input file that is a link", WithLinkOnDriveRoot, KxImporJob,
       [](HeadlessMachine& m) {
         // The same link as an input file. --add is given, so the five records in A:CLIENTS do not
         // cause the refusal.
         return std::vector<std::string>{(m.root() / "link.csv").string(), "A:CLIENTS", "--format", "csv", "--add"};
       },
       kJobFailed, "Not a Regular File"},
      {"kx-impor: missing database", ClientsAndInput("B:IN.CSV", kCsvInput), KxImporJob,
       Args({"B:IN.CSV", "A:NONE", "--format", "csv"}), kJobFailed, "There is no database A:NONE"},
      {"kx-impor: in use", ClientsInUseWithInput, KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--add"}), kJobInUse,
       "A:CLIENTS is in use by another program"},
      {"kx-impor: damaged", DamagedHeaderWithInput, KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--add"}), kJobFailed,
       "A:CLIENTS.HDR is damaged: it defines no field."},
      {"kx-impor: wrong code", ProtectedClientsWithInput, KxImporJob,
       [](HeadlessMachine& m) {
         return std::vector<std::string>{"B:IN.CSV", "A:SAFE!", "--format", "csv", "--add", "--code-file",
                                         WriteCodeFile(m, "XY")};
       },
       kJobFailed, "The access code does not open A:SAFE!."},
      {"kx-impor: a value that is no number", ClientsAndInput("B:IN.CSV", "NAME,AMOUNT#\r\nFOX,N/A\r\n"), KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--replace"}), kJobFailed,
       "nothing was imported, A:CLIENTS is unchanged."},
      {"kx-impor: no column names a field", ClientsAndInput("B:IN.CSV", "ZIP\r\n1\r\n"), KxImporJob,
       Args({"B:IN.CSV", "A:CLIENTS", "--format", "csv", "--replace"}), kJobFailed,
       "No column of B:IN.CSV names a field of A:CLIENTS; nothing was imported, A:CLIENTS is unchanged. (its fields: "
       "NAME, CITY, AMOUNT#)"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    c.setup(m);
    // Damage, locks and formats made by the setup are already in place, so this is the state the
    // job must leave untouched.
    const auto before = m.DriveFiles();
    const JobResult job = m.RunJob(c.job, c.args(m));
    EXPECT_EQ(job.status, c.status);
    EXPECT_NE(job.err.find(c.says), std::string::npos) << job.err;
    EXPECT_EQ(job.out, "");
    EXPECT_EQ(m.DriveFiles(), before);
    EXPECT_EQ(m.printer.output(), "");
  }
}

TEST(Jobs, TheSummaryLineTellsTheWorkUnlessQuiet) {
  HeadlessMachine m;
  DamagedClients(m);
  JobResult job = m.RunJob(KxFixJob, {"A:CLIENTS"});
  // The stray "\" in the third record is the one fix, the cut-off end marker is written again, and
  // the index gets an entry for each of the five clients.
  EXPECT_EQ(job.err, "A:CLIENTS: 1 record fixed, end marker written, 5 index entries\n");

  // A second damaged machine, because the first is repaired by now: the silence has to come from
  // --quiet and not from a lack of work.
  HeadlessMachine quiet;
  DamagedClients(quiet);
  job = quiet.RunJob(KxFixJob, {"--quiet", "A:CLIENTS"});
  EXPECT_EQ(job.status, kJobDone);
  EXPECT_EQ(job.err, "");
}

TEST(Jobs, AProtectedDatabaseOpensWithItsCodeFromAFile) {
  HeadlessMachine m;
  ProtectedClients(m);
  const JobResult job = m.RunJob(KxFixJob, {"A:SAFE!", "--code-file", WriteCodeFile(m, "KX")});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  // Nothing was damaged, so no record is fixed, yet the end marker and the five index entries are
  // written here too.
  EXPECT_EQ(job.err, "A:SAFE!: 0 records fixed, end marker written, 5 index entries\n");
}

}  // namespace
}  // namespace kx
