// kx-print's jobs from the command line beside its dialogue: what a job
// prints on the printer or standard output is what the dialogue prints, its
// criteria are the dialogue's, and what it cannot do it refuses before
// anything is written, or undoes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/fault_injection.h"
#include "print/kx_print.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Args = std::vector<std::string>;

const std::vector<FieldDef> kFields = {{"NAME", 12}, {"CITY", 10}, {"AMOUNT#", 8}};
const std::vector<std::vector<std::string>> kRecords = {
    {"ADAMS", "BOSTON", "12.50"}, {"BROWN", "AUSTIN", "7"},  {" CLARK", "BOSTON", "100.25"},
    {"D\x8E" "RR", "DENVER", "3"}, {"EVANS", "AUSTIN", "40"},
};

// A:CLIENTS as the main program hands it over, and its formats: SALES (one
// line, titled), PLAIN (no title), PAGED (a pause at every page), LABELS.
void Clients(HeadlessMachine& m) {
  OpenSampleDatabase(m, "A:CLIENTS", kFields, kRecords);
  m.WriteFile("A:SALES.RPT", ":SALES\r\n 1\r\n 2\r\n 3\r\n");
  m.WriteFile("A:PLAIN.RPT", ":\r\n 1\r\n 3\r\n");
  m.WriteFile("A:PAGED.RPT", ":0CSALES\r\n 1\r\n 3\r\n");
  m.WriteFile("A:LABELS.RPT", ":\r\n 1\r\n0\r\n 2\r\n0\r\n");
}

Args Job(const Args& more) {
  Args args = {"A:CLIENTS"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct Printed {
  const char* what;
  const char* dialogue;  // the answers after the format's name
  Args job;
};

// The printer takes the same bytes from a job as from the dialogue, in one
// print job: a title given for a format without one is the answer to the
// title question; no page waits for a new sheet.
TEST(PrintJob, ThePrinterGetsWhatTheDialoguePrints) {
  const Printed cases[] = {
      {"a title answered", "PLAIN{ENTER}P{ENTER}N{ENTER}0TMONTHLY{ENTER}CI{ENTER}A{ENTER}{WAIT}Q{ENTER}",
       {"--format", "PLAIN", "--title", "0TMONTHLY", "--subtotal", "CI", "--output", "printer"}},
      {"a pause at every page", "PAGED{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}{ENTER}{WAIT}Q{ENTER}",
       {"--format", "PAGED", "--output", "printer"}},
      {"labels", "LABELS{ENTER}L{ENTER}P{ENTER}N{ENTER}A{ENTER}{WAIT}Q{ENTER}",
       {"--format", "LABELS", "--labels", "--output", "printer"}},
      {"a multi-line format as a report", "LABELS{ENTER}R{ENTER}P{ENTER}N{ENTER}{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}",
       {"--format", "LABELS", "--output", "printer"}},
  };
  for (const Printed& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine by_dialogue, by_job;
    Clients(by_dialogue);
    Clients(by_job);
    const RunResult r = by_dialogue.Run(RunKxPrint, c.dialogue);
    ASSERT_FALSE(r.keys_ran_out) << by_dialogue.console.Dump();
    const JobResult job = by_job.RunJob(KxPrintJob, Job(c.job));
    EXPECT_EQ(job.status, kJobDone) << job.err;
    EXPECT_EQ(job.out, "");
    ASSERT_NE(by_job.printer.output(), "");
    EXPECT_EQ(by_job.printer.output(), by_dialogue.printer.output());
    EXPECT_EQ(by_job.printer.jobs().size(), 1u);
  }
}

// Standard output holds what the list file holds, in the locale's
// character set.
TEST(PrintJob, StandardOutputHoldsTheListFile) {
  for (const TextCharset charset : {TextCharset::kCp437, TextCharset::kUtf8}) {
    HeadlessMachine m;
    m.platform.text_charset = charset;
    Clients(m);
    ASSERT_FALSE(m.Run(RunKxPrint, "SALES{ENTER}D{ENTER}R{ENTER}B{ENTER}SALES{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}")
                     .keys_ran_out);
    const std::string list = m.ReadFile("B:SALES.LST");
    EXPECT_NE(list.find(charset == TextCharset::kUtf8 ? "D\u00c4RR" : "D\x8E" "RR"), std::string::npos) << list;
    const JobResult job = m.RunJob(KxPrintJob, Job({"--format", "SALES"}));
    EXPECT_EQ(job.status, kJobDone) << job.err;
    EXPECT_EQ(job.out, list);
  }
}

struct Criteria {
  const char* what;
  Args args;
  std::vector<std::string> listed;  // the names on the detail lines
};

// Each criterion is found and compared as the dialogue does it.
TEST(PrintJob, CriteriaAreTheDialoguesOwn) {
  const Criteria cases[] = {
      {"none: every record", {}, {"ADAMS", "BROWN", " CLARK", "D\x8E" "RR", "EVANS"}},
      {"the first field whose name begins so; the value's beginning compared",
       {"--field", "C", "--compare", "=", "--value", "BOS"}, {"ADAMS", " CLARK"}},
      {"a leading blank taken exactly", {"--field", "NAME", "--compare", "=", "--value", " C"}, {" CLARK"}},
      {"a scan value with <>", {"--field", "CITY", "--compare", "<>", "--value", ">STIN"},
       {"ADAMS", " CLARK", "D\x8E" "RR"}},
      {"numbers compared as numbers", {"--field", "AM", "--compare", "<", "--value", "10"}, {"BROWN", "D\x8E" "RR"}},
      {"strictly from left to right",
       {"--field", "AM", "--compare", ">", "--value", "20", "--or", "--field", "CITY", "--compare", "=", "--value",
        "DENVER", "--and", "--field", "NAME", "--compare", "<", "--value", "E"},
       {" CLARK", "D\x8E" "RR"}},
  };
  for (const Criteria& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    Clients(m);
    Args args = Job({"--format", "PLAIN", "--title", "0H"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const JobResult job = m.RunJob(KxPrintJob, args);
    ASSERT_EQ(job.status, kJobDone) << job.err;
    // Without headings the records come first, each a line of NAME (12), a
    // blank and AMOUNT#; a blank line ends them.
    std::vector<std::string> listed;
    for (size_t at = 0; at < job.out.size() && job.out[at] != '\r';) {
      listed.push_back(job.out.substr(at, job.out.find_last_not_of(' ', at + 11) + 1 - at));
      at = job.out.find("\r\n", at) + 2;
    }
    EXPECT_EQ(listed, c.listed) << job.out;
  }
}

struct Refused {
  const char* what;
  Args args;
  int status;
  const char* says;
};

// What a job cannot do is refused before anything is written.
TEST(PrintJob, RefusalsWriteNothing) {
  Args eleven = {"--format", "SALES"};
  for (int i = 0; i < 11; ++i) {
    if (i > 0) eleven.push_back("--and");
    for (const char* word : {"--field", "NAME", "--compare", ">", "--value", "A"}) eleven.push_back(word);
  }
  const Refused cases[] = {
      {"no format", {}, kJobUsage, "which report format?"},
      {"a length without a clone", {"--format", "SALES", "--length", "CITY=5"}, kJobUsage, "--length is a clone's"},
      {"a length out of range", {"--format", "SALES", "--clone", "B:NEW", "--length", "CITY=66"}, kJobUsage,
       "--length takes FIELD=N with N from 1 to 65"},
      {"labels cloned", {"--format", "LABELS", "--clone", "B:NEW", "--labels"}, kJobUsage,
       "--labels does not go with --clone"},
      {"an output for a clone", {"--format", "SALES", "--clone", "B:NEW", "--output", "B:OUT"}, kJobUsage,
       "--output does not go with --clone"},
      {"subtotals of labels", {"--format", "LABELS", "--labels", "--subtotal", "CITY"}, kJobUsage,
       "--subtotal does not go with --labels"},
      {"a bad operator", {"--format", "SALES", "--field", "NAME", "--compare", "=>", "--value", "A"}, kJobUsage,
       "--compare takes <, =, > or <>, not '=>'"},
      {"an unfinished criterion", {"--format", "SALES", "--field", "NAME", "--compare", "="}, kJobUsage,
       "criterion 1 needs --compare OP and --value TEXT"},
      {"criteria not joined",
       {"--format", "SALES", "--field", "NAME", "--compare", "=", "--value", "A", "--field", "CITY"},
       kJobUsage,
       "criteria are joined by --and or --or"},
      {"a join at the end", {"--format", "SALES", "--field", "NAME", "--compare", "=", "--value", "A", "--or"},
       kJobUsage, "--and or --or at the end joins nothing"},
      {"eleven criteria", eleven, kJobUsage, "at most ten criteria"},
      {"a list file on drive G", {"--format", "SALES", "--output", "G:OUT"}, kJobUsage,
       "--output takes a drive A to F"},
      {"a protected list file without its code", {"--format", "SALES", "--output", "B:OUT!"}, kJobUsage,
       "give its access code with --new-code-file FILE"},
      {"a clone onto the database listed", {"--format", "SALES", "--clone", "a:clients"}, kJobUsage,
       "its clone needs another name"},
      {"a title too long", {"--format", "PLAIN", "--title", std::string(40, 'T')}, kJobUsage,
       "--title takes at most 39 characters"},
      {"a title for a titled format", {"--format", "SALES", "--title", "X", "--output", "B:OUT"}, kJobFailed,
       "A:SALES.RPT has its own title, SALES"},
      {"labels of a one-line format", {"--format", "SALES", "--labels", "--output", "B:OUT"}, kJobFailed,
       "A:SALES.RPT has no line break"},
      {"a value longer than its field",
       {"--format", "SALES", "--field", "CITY", "--compare", "=", "--value", "WASHINGTON DC"},
       kJobFailed,
       "--value 'WASHINGTON DC' is longer than the field CITY (10 characters)"},
      {"a length of an unknown field", {"--format", "SALES", "--clone", "B:NEW", "--length", "ZIP=5"}, kJobFailed,
       "--length ZIP: A:CLIENTS has no field whose name begins so; its fields: NAME, CITY, AMOUNT#"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    Clients(m);
    const auto before = m.DriveFiles();
    const JobResult job = m.RunJob(KxPrintJob, Job(c.args));
    EXPECT_EQ(job.status, c.status);
    EXPECT_NE(job.err.find(c.says), std::string::npos) << job.err;
    EXPECT_EQ(job.out, "");
    EXPECT_EQ(m.DriveFiles(), before);
    EXPECT_EQ(m.printer.output(), "");
  }
}

struct NotReady {
  const char* what;
  Args args;
  bool printer_off;
  const char* says;
};

// The dialogue would ask "Make output device ready": the job fails instead,
// and a list file or clone being written is removed.
TEST(PrintJob, ADeviceThatIsNotReadyFailsTheJob) {
  const NotReady cases[] = {
      {"the printer", {"--format", "SALES", "--output", "printer"}, true, "the printer: Device I/O Error"},
      {"a list file", {"--format", "SALES", "--output", "B:OUT"}, false, "B:OUT.LST: Full Disk; nothing was written"},
      {"a clone", {"--format", "SALES", "--clone", "B:NEW"}, false, "B:NEW: Full Disk; no clone was made"},
  };
  for (const NotReady& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    Clients(m);
    m.printer.set_failing(c.printer_off);
    const auto before = m.DriveFiles();
    JobResult job;
    {
      const FaultPlan disk_full{
          .fail_at = 1, .error = ENOSPC, .ops = static_cast<int>(FileOp::kWrite), .keep_failing = true};
      ScopedFileFaults full(disk_full);
      job = m.RunJob(KxPrintJob, Job(c.args));
    }
    EXPECT_EQ(job.status, kJobFailed);
    EXPECT_EQ(job.err, std::string("kx-print: ") + c.says + "\n");
    EXPECT_EQ(m.DriveFiles(), before) << "nothing is left of the output";
    EXPECT_TRUE(m.printer.jobs().empty());
  }
}

// The summary line says where the output went and what it holds.
TEST(PrintJob, TheSummaryLineTellsWhatWasPrinted) {
  const struct {
    Args args;
    const char* says;
  } cases[] = {
      {{"--format", "SALES", "--output", "B:OUT"}, "B:OUT.LST: 1 page, 5 of 5 records\n"},
      {{"--format", "SALES", "--field", "CITY", "--compare", "=", "--value", "AUSTIN"},
       "standard output: 1 page, 2 of 5 records\n"},
      {{"--format", "SALES", "--output", "printer"}, "printer: 1 page, 5 of 5 records\n"},
      {{"--format", "LABELS", "--labels", "--output", "B:OUT"}, "B:OUT.LST: 5 labels of 5 records\n"},
      {{"--format", "SALES", "--clone", "B:NEW", "--field", "AMOUNT#", "--compare", ">", "--value", "10"},
       "B:NEW: 3 of 5 records cloned; sort it before use\n"},
      {{"--format", "SALES", "--output", "B:OUT", "--quiet"}, ""},
  };
  for (const auto& c : cases) {
    HeadlessMachine m;
    Clients(m);
    const JobResult job = m.RunJob(KxPrintJob, Job(c.args));
    EXPECT_EQ(job.status, kJobDone);
    EXPECT_EQ(job.err, c.says);
  }
}

}  // namespace
}  // namespace kx
