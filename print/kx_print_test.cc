/*
 * Drives the report program with scripted keys on a machine without a terminal and looks at the
 * screen, the files and the chain context it leaves. A script that stops at a question ends the
 * run with keys_ran_out set, and the screen then shows that question; a run that ends by itself
 * has it false and its exit can be checked. Every run starts the program from the beginning, so a
 * longer script repeats the answers of the shorter one before it. Files written on a machine stay
 * there for its later runs.
 */
#include "print/kx_print.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/scrambler.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Values = std::vector<std::string>;

// The lengths add up to 24, the record length that the hand-over tests expect as -24.
const std::vector<FieldDef> kFields = {{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 6}};
// ADAMS has no amount, which shows how an empty number is printed and calculated.
const std::vector<Values> kRecords = {{"SMITH", "BOSTON", "12.5"}, {"JONES", "AUSTIN", "3"}, {"ADAMS", "DALLAS", ""}};

// A database written straight into the machine's files, and the context a
// hand-over from the main program brings with it.
void WriteDatabase(HeadlessMachine& m, const std::string& db = "A:CLIENTS", const std::string& code = "") {
  // The file contents and the context are built from the same fields, record count and code; a
  // test that needs a mismatch changes the context afterwards.
  WriteSampleDatabase(m, db, kFields, kRecords, code);
  m.context = HandedContext(db, kFields, static_cast<int>(kRecords.size()), code, HandOverMark::kPlain);
}

constexpr char kColumnQuestion[] = ". Field to List, or action:";
constexpr char kFormatQuestion[] = "Which format, or Press [ENTER]:";
constexpr char kClosingMenu[] = "(L)List (S)Sort (F)kx-Base (Q)Quit";
constexpr char kClosingQuestion[] = "Enter L,S,F, or Q:";

// What the definition screen shows beside a field in use; the number is the position of the item
// that uses it.
std::string Marker(int item) { return std::string(1, '\x11') + " " + std::to_string(item); }

class KxPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteDatabase(m); }
  // Uses the fixture's machine again, so a second call finds the files of the first.
  RunResult Run(std::string_view script) { return m.Run(RunKxPrint, script); }
  bool ScreenShows(std::string_view text) const { return m.console.Dump().find(text) != std::string::npos; }

  HeadlessMachine m;
};

TEST_F(KxPrintTest, DefinitionScreenAnswersAndTheItemsTheyStore) {
  struct Case {
    const char* answer;
    const char* column;  // the width shown after the answer
    const char* stored;
  };
  // Most items take their width and one blank: NAME 10 + 1 = 11, the record number 4 + 1 = 5, >5
  // gives 6 and an empty text 1. A computed column takes just its width, a tab sets the column, a
  // line break returns to 0 and < goes back by one. A missing closing quote is added when the item
  // is stored.
  const Case cases[] = {
      {"NA", " 11", " 1"},
      {"CITY", " 9", " 2"},
      {"A", " 7", " 3"},
      {"/", " 0", "0"},
      {"*", " 5", "-998"},
      {"=40", " 40", "=40"},
      {"<", "-1", "-999"},
      {"\"TOTAL", " 6", "\"TOTAL\""},
      {"\"TOTAL\"", " 6", "\"TOTAL\""},
      {"\"", " 1", "\"\""},
      {">5", " 6", "-5"},
      {"(AMOUNT#*2)DOUBLE:9.1", " 9", "(AMOUNT#*2)DOUBLE:9.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    {
      HeadlessMachine run;
      WriteDatabase(run);
      // Running out of keys is expected: the screen has asked for the next item and shows the
      // column reached.
      EXPECT_TRUE(run.Run(RunKxPrint, std::string(c.answer) + "{ENTER}").keys_ran_out);
      EXPECT_EQ(run.console.RowText(24), std::string("Column=") + c.column + kColumnQuestion) << run.console.Dump();
    }
    // Ended, untitled and saved as T.
    HeadlessMachine run;
    WriteDatabase(run);
    // After the item, the empty answers end the definition and leave the title blank; Y and T then
    // save the format.
    EXPECT_TRUE(run.Run(RunKxPrint, std::string(c.answer) + "{ENTER}{ENTER}{ENTER}Y{ENTER}T{ENTER}").keys_ran_out);
    EXPECT_EQ(run.ReadFile("A:T.RPT"), std::string(":\r\n") + c.stored + "\r\n");
  }
}

TEST_F(KxPrintTest, DefinitionScreenRefusals) {
  struct Case {
    const char* answer;
    bool message;  // FIELD UNKNOWN.; otherwise a beep
  };
  // An unknown field or a faulty expression gets the message; a count or column out of range only
  // beeps.
  const Case cases[] = {
      {"ZIP", true},
      {"na", true},  // case counts
      {"(AMOUNT#*2", true},
      {"(AMOUNT#*2)DOUBLE", true},
      {">0", false},
      {">", false},
      {">998", false},  // would read back as the record number
      {"=5000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    HeadlessMachine run;
    WriteDatabase(run);
    EXPECT_TRUE(run.Run(RunKxPrint, std::string(c.answer) + "{ENTER}").keys_ran_out);
    if (c.message) {
      EXPECT_EQ(run.console.RowText(25), "FIELD UNKNOWN. Press [ENTER]:");
      EXPECT_EQ(run.console.beeps(), 0);
      // Enter goes back to the question, nothing appended.
      EXPECT_TRUE(run.Run(RunKxPrint, std::string(c.answer) + "{ENTER}{ENTER}").keys_ran_out);
      // Column 0 shows that the refused answer did not become an item.
      EXPECT_EQ(run.console.RowText(24), std::string("Column= 0") + kColumnQuestion);
    } else {
      EXPECT_EQ(run.console.beeps(), 1);
      EXPECT_EQ(run.console.RowText(24), std::string("Column= 0") + kColumnQuestion);
    }
  }
}

TEST_F(KxPrintTest, DefinitionScreenMarksTheFieldsInUse) {
  // The blanks count as item 2, so NAME, chosen last, is marked 3 and CITY 1. The column is 9 + 3
  // + 11 = 23.
  EXPECT_TRUE(Run("CI{ENTER}>2{ENTER}NA{ENTER}").keys_ran_out);
  EXPECT_EQ(m.console.RowText(3), "NAME         " + Marker(3));
  EXPECT_EQ(m.console.RowText(4), "CITY         " + Marker(1));
  EXPECT_EQ(m.console.RowText(5), "AMOUNT#");
  EXPECT_EQ(m.console.RowText(24), std::string("Column= 23") + kColumnQuestion);
}

TEST_F(KxPrintTest, AtMost99ItemsAnd21ComputedColumns) {
  std::string script;
  for (int i = 0; i < 21; ++i) script += "(AMOUNT#)A:5.0{ENTER}";
  // Only 21 items exist at this point, so the limit on computed columns is what refuses this one,
  // not the limit of 99.
  script += "(AMOUNT#)A:5.0{ENTER}";  // the 22nd: a beep
  // 21 + 78 = 99 fills the format, so both answers that follow are refused, a field and a line
  // break alike.
  for (int i = 0; i < 78; ++i) script += "NA{ENTER}";
  script += "NA{ENTER}/{ENTER}";  // the 100th and 101st: beeps
  script += "{ENTER}{ENTER}Y{ENTER}BIG{ENTER}";
  EXPECT_TRUE(Run(script).keys_ran_out);
  // One beep each for the 22nd computed column, the 100th item and the 101st.
  EXPECT_EQ(m.console.beeps(), 3);
  std::string expected = ":\r\n";
  for (int i = 0; i < 21; ++i) expected += "(AMOUNT#)A:5.0\r\n";
  for (int i = 0; i < 78; ++i) expected += " 1\r\n";
  EXPECT_EQ(m.ReadFile("A:BIG.RPT"), expected);
}

TEST_F(KxPrintTest, SavedFormatNamesAreUpperCaseAndHaveNoExclamationMark) {
  m.WriteFile("A:SALES.RPT", ":OLD\r\n 2\r\n");
  // The drive holds a format, so the first question asks for one.
  const std::string define = "{ENTER}NA{ENTER}{ENTER}0TSALES{ENTER}";
  EXPECT_TRUE(Run(define).keys_ran_out);
  EXPECT_EQ(m.console.RowText(24), "") << "the title question is taken away with its answer";
  EXPECT_EQ(m.console.RowText(25), "Save this report format?");
  // The name with the exclamation mark is refused with a beep and asked again; the second name is
  // accepted in small letters and saved in capitals.
  EXPECT_TRUE(Run(define + "y{ENTER}sale!{ENTER}sales{ENTER}").keys_ran_out);
  EXPECT_EQ(m.console.beeps(), 1);
  // Replaced without a question.
  EXPECT_EQ(m.ReadFile("A:SALES.RPT"), ":0TSALES\r\n 1\r\n");
  EXPECT_FALSE(m.FileExists("A:SALE!.RPT"));
}

TEST_F(KxPrintTest, NotSavedWhenTheAnswerIsNo) {
  EXPECT_TRUE(Run("NA{ENTER}{ENTER}{ENTER}N{ENTER}S{ENTER}{ENTER}A{ENTER}").keys_ran_out);
  // No format file may appear on the drive, while the answers after the N still lead through to a
  // printed report.
  EXPECT_TRUE(m.drives.List('A', "RPT").empty());
  EXPECT_EQ(m.console.RowText(25), "End of detail list. Press [ENTER]:") << m.console.Dump();
}

TEST_F(KxPrintTest, FormatIsListedAndShownAsItIsRead) {
  // One item of each kind, so that every notation of the format display is seen.
  m.WriteFile("A:SALES.RPT", ":0T0HSALES\r\n 1\r\n-998\r\n-999\r\n-3\r\n\"X, Y\"\r\n=30\r\n(AMOUNT#*2)D:8.2\r\n0\r\n 2\r\n");
  m.WriteFile("A:OTHER.RPT", ":\r\n 1\r\n");
  EXPECT_TRUE(Run("").keys_ran_out);
  // The second name starts 14 columns after the first.
  EXPECT_EQ(m.console.RowText(11), "OTHER         SALES");
  EXPECT_EQ(m.console.RowText(25), kFormatQuestion);

  EXPECT_TRUE(Run("sales{ENTER}").keys_ran_out);
  EXPECT_EQ(m.console.RowText(10), "0T0HSALES");
  // The stored codes come back as typed on the definition screen: -998 as *, -999 as < and -3 as
  // >3. No blank follows the <.
  EXPECT_EQ(m.console.RowText(11), "NAME * <>3 \"X, Y\" =30 (AMOUNT#*2)D:8.2 /");
  EXPECT_EQ(m.console.RowText(12), "CITY");
  // A format of several lines asks how it is to be printed.
  EXPECT_EQ(m.console.RowText(25), "Labels or Report (L or R):");
}

TEST_F(KxPrintTest, UnusableOrMissingFormatsOpenTheDefinitionScreen) {
  // The second item names field 7 of a database with three fields.
  m.WriteFile("A:WIDE.RPT", ":WIDE\r\n 1\r\n 7\r\n");
  EXPECT_TRUE(Run("WIDE{ENTER}").keys_ran_out);
  EXPECT_EQ(m.console.RowText(10), "A:WIDE.RPT cannot be used here:");
  EXPECT_EQ(m.console.RowText(11), "it uses field 7, this database has 3.");
  EXPECT_EQ(m.console.RowText(25), " Press [ENTER]:");
  EXPECT_TRUE(Run("WIDE{ENTER}{ENTER}").keys_ran_out);
  EXPECT_EQ(m.console.RowText(24), std::string("Column= 0") + kColumnQuestion);

  HeadlessMachine missing;
  WriteDatabase(missing);
  missing.WriteFile("A:WIDE.RPT", ":WIDE\r\n 1\r\n");
  // A name without a file is no error: the definition screen opens with neither message nor beep.
  EXPECT_TRUE(missing.Run(RunKxPrint, "NONE{ENTER}").keys_ran_out);
  EXPECT_EQ(missing.console.RowText(24), std::string("Column= 0") + kColumnQuestion);
  EXPECT_EQ(missing.console.beeps(), 0);
}

TEST_F(KxPrintTest, ScreenReportShowsHeadingsAndDetailLines) {
  EXPECT_TRUE(Run("*{ENTER}NA{ENTER}AM{ENTER}(AMOUNT#*2)TWICE:8.1{ENTER}{ENTER}{ENTER}N{ENTER}S{ENTER}{ENTER}A{ENTER}")
                  .keys_ran_out);
  // The screen report scrolls up from row 24.
  EXPECT_EQ(m.console.RowText(20), "RCD. NAME       AMOUNT TWICE");
  EXPECT_EQ(m.console.RowText(21), "---- ---------- ------ --------");
  // The amount is right-aligned in its six places, and 12.5 * 2 is shown as 25.0.
  EXPECT_EQ(m.console.RowText(22), "   1 SMITH        12.5    25.0");
  EXPECT_EQ(m.console.RowText(23), "   2 JONES           3     6.0");
  // An empty amount stays blank in its own column but counts as 0 in the expression.
  EXPECT_EQ(m.console.RowText(24), "   3 ADAMS                 0.0");
  EXPECT_EQ(m.console.RowText(25), "End of detail list. Press [ENTER]:");
}

TEST_F(KxPrintTest, EscapeAtTheFirstQuestionHandsBackToTheMainProgram) {
  // Without a stored format the first question is that of the definition screen, with one it is
  // the format question; Escape must leave from either.
  for (bool formats : {false, true}) {
    SCOPED_TRACE(formats ? "format question" : "definition screen");
    HeadlessMachine run;
    WriteDatabase(run);
    run.context.record_length = -24;  // the hand-over mark from the sort program
    if (formats) run.WriteFile("A:SALES.RPT", ":\r\n 1\r\n");
    const RunResult r = run.Run(RunKxPrint, "{ESC}");
    ASSERT_FALSE(r.keys_ran_out);
    EXPECT_EQ(r.exit.target, "KX-BASE");
    EXPECT_EQ(run.console.RowText(12), std::string(26, ' ') + "Transferring to KX-Base...");
    // StartUp makes the length positive for the run, so -24 here shows that the mark was put back
    // and not just left alone.
    EXPECT_EQ(run.context.record_length, -24);
    EXPECT_EQ(run.context.record_count, 3);
  }
}

TEST_F(KxPrintTest, EscapeLaterLeadsToTheClosingMenu) {
  m.WriteFile("A:SALES.RPT", ":\r\n 1\r\n");
  // The first question answered, Escape at the definition screen.
  EXPECT_TRUE(Run("{ENTER}{ESC}").keys_ran_out);
  EXPECT_TRUE(ScreenShows(kClosingMenu)) << m.console.Dump();
  EXPECT_EQ(m.console.RowText(25), kClosingQuestion);
  // Escape at the closing menu asks it again; L starts another cycle, whose
  // format question now leads back to the menu too.
  const RunResult r = Run("{ENTER}{ESC}{ESC}L{ENTER}{ESC}Q{ENTER}");
  // Only the Q at the end lets the program return, so the keys must not run out.
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();
  EXPECT_EQ(r.exit.target, "");
  // The dump of an empty screen holds nothing but line ends.
  EXPECT_EQ(m.console.Dump().find_first_not_of("\n"), std::string::npos) << "the screen is cleared";
}

TEST_F(KxPrintTest, ClosingMenuHandsOver) {
  struct Case {
    const char* choice;
    const char* target;
    const char* shown;
  };
  // Two of the choices are small letters, which the menu accepts as well.
  const Case cases[] = {{"S", "KX-SORT", "KX-SORT"}, {"f", "KX-BASE", "KX-BASE"}, {"q", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    HeadlessMachine run;
    WriteDatabase(run);
    const RunResult r = run.Run(RunKxPrint, std::string("NA{ENTER}{ENTER}{ENTER}N{ENTER}S{ENTER}{ENTER}A{ENTER}{WAIT}{ENTER}") + c.choice + "{ENTER}");
    ASSERT_FALSE(r.keys_ran_out) << run.console.Dump();
    EXPECT_EQ(r.exit.target, c.target);
    EXPECT_EQ(r.exit.error, "");
    // Q names no successor, so the transfer message and the context are checked only for S and F.
    if (*c.target) {
      EXPECT_EQ(run.console.RowText(12), std::string(26, ' ') + "Transferring to " + c.shown + "...");
      EXPECT_EQ(run.context.record_length, -24);
      EXPECT_EQ(run.context.record_count, 3);
      // The width chosen at start-up travels on in the context to the next program.
      EXPECT_EQ(run.context.screen_width, 80);
    }
  }
}

TEST_F(KxPrintTest, StartedWithoutADatabase) {
  // A machine without a database and with an untouched context, as when the program is started
  // directly.
  HeadlessMachine bare;
  EXPECT_TRUE(bare.Run(RunKxPrint, "").keys_ran_out);
  EXPECT_EQ(bare.console.RowText(25), "KX-PRINT is reached from KX-BASE with the LIS command. Press [ENTER]:");
  const RunResult r = bare.Run(RunKxPrint, "{ENTER}");
  ASSERT_FALSE(r.keys_ran_out);
  EXPECT_EQ(r.exit.target, "");
  EXPECT_EQ(r.exit.error, "");
  // A context whose sizes disagree with its fields is no database either.
  m.context.entry_size = 7;
  EXPECT_TRUE(Run("").keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "KX-PRINT is reached from KX-BASE with the LIS command. Press [ENTER]:");
}

TEST_F(KxPrintTest, ProtectedDatabaseIsReadWithTheContextsCode) {
  HeadlessMachine run;
  WriteDatabase(run, "A:SECRET!", "OPEN SESAME");
  // The code comes from the context and is not asked for; names that can be read show that it was
  // used.
  EXPECT_TRUE(run.Run(RunKxPrint, "NA{ENTER}CI{ENTER}{ENTER}{ENTER}N{ENTER}S{ENTER}{ENTER}A{ENTER}").keys_ran_out);
  EXPECT_EQ(run.console.RowText(22), "SMITH      BOSTON");
  EXPECT_EQ(run.console.RowText(24), "ADAMS      DALLAS");
  EXPECT_EQ(run.console.beeps(), 0);

  HeadlessMachine wrong;
  WriteDatabase(wrong, "A:SECRET!", "OPEN SESAME");
  wrong.context.access_code = "WRONG";
  // The files are the same as before and only the context's code differs, so the refusal comes
  // from the code alone.
  EXPECT_TRUE(wrong.Run(RunKxPrint, "").keys_ran_out);
  EXPECT_EQ(wrong.console.RowText(25), "Incorrect access code. Press [ENTER]:");
  // After the message the program simply ends and does not go back to the main program.
  EXPECT_EQ(wrong.Run(RunKxPrint, "{ENTER}").exit.target, "");
}

TEST_F(KxPrintTest, FortyColumnsFromThePrinterControlFile) {
  // The control file lies in the machine's root folder, not on the database's drive, and must
  // exist before the run because the width is read at the start.
  std::ofstream(m.root() / "PRT.CTL", std::ios::binary) << "/40\r\n/80,27,64\r\n";
  EXPECT_TRUE(Run("").keys_ran_out);
  EXPECT_EQ(m.console.width(), 40);
  EXPECT_EQ(m.context.screen_width, 40);
  // The questions keep their rows on the narrow screen.
  EXPECT_EQ(m.console.RowText(24), std::string("Column= 0") + kColumnQuestion);
}

}  // namespace
}  // namespace kx
