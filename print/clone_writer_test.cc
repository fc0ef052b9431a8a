#include "print/clone_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/database/header_file.h"
#include "common/database/record_file.h"
#include "platform/files/fault_injection.h"
#include "print/kx_print.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Values = std::vector<std::string>;

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
const std::string kEndLine = std::string(255, '\\') + "\r\n";

ReportFormat Format(const std::vector<std::string>& lines, const std::vector<FieldDef>& fields) {
  ReportFormat f;
  for (const std::string& line : lines) f.items.push_back(ParseItemLine(line));
  MeasureFormat(f, fields);
  return f;
}

TEST(CloneWriter, ValuesInTheirNewLength) {
  const FieldDef name{"NAME", 8}, price{"PRICE#", 8};
  struct Case {
    const FieldDef& field;
    const char* value;
    int length;
    std::string cloned;
  };
  const Case cases[] = {
      {name, "BOSTON", 5, "BOSTO"},
      {name, "BOSTON", 10, "BOSTON    "},
      {price, "12.50", 10, "   12.50  "},  // right-aligned in 8, then filled out
      {price, "12.50", 8, "   12.50"},
      {price, "12.50", 5, "12.50"},       // right-aligned in 5, not cut to "   12"
      {price, "  12.50", 6, " 12.50"},
      {price, "12.50", 4, "****"},        // the value does not fit
      {price, "", 3, "   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CloneValue(c.field, c.value, c.length), c.cloned) << c.field.name << " '" << c.value << "' in " << c.length;
  }
}

TEST(CloneWriter, FormatsNoDatabaseCanHold) {
  const std::vector<FieldDef> fields = {{"NAME", 10}};
  std::vector<std::string> many(42, " 1");
  struct Case {
    std::vector<std::string> items;
    const char* named;  // what the message names
  };
  const Case cases[] = {
      {{" 1", "\"\""}, "\"\""},
      {{" 1", "\"" + std::string(66, 'T') + "\""}, "TTTT"},
      {{" 1", "-66"}, "> 66"},
      {many, "NAME"},
      {{"0", "=20", "(NAME)X:8.2"}, "no item"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> problem = CloneProblem(Format(c.items, fields), fields);
    ASSERT_TRUE(problem.has_value()) << c.items.back();
    EXPECT_NE(problem->find(c.named), std::string::npos) << *problem;
  }
  std::vector<std::string> fits(41, " 1");
  fits.push_back("\"" + std::string(65, 'T') + "\"");
  fits.push_back("0");
  EXPECT_FALSE(CloneProblem(Format(std::vector<std::string>(fits.begin() + 1, fits.end()), fields), fields));
}

TEST(CloneWriter, FieldsOfEveryItemKind) {
  const std::vector<FieldDef> fields = {{"NAME", 10}, {"CITY", 8}};
  const ReportFormat f = Format({"-998", " 2", "0", "\"N/A\"", "-3", "-999", "=30", "\"A LONG TEXT ITEM\""}, fields);
  EXPECT_EQ(CloneFields(f, fields, {10, 5}), (std::vector<FieldDef>{{"RCD.", 4},
                                                                    {"CITY", 5},
                                                                    {"\"N/A\"", 3},
                                                                    {"> 3", 3},
                                                                    {"\"A LONG TEXT", 16}}));
  ReportTotals totals;
  EXPECT_EQ(CloneRecord(f, fields, {10, 5}, {"SMITH", "BOSTON"}, 12, totals), "  12BOSTON/A   A LONG TEXT ITEM");
}

// A database A:SHOP on a machine and the context of a hand-over from the
// main program; formats written straight to the drive.
class CloneRun : public ::testing::Test {
 protected:
  void Database(const std::vector<FieldDef>& fields, const std::vector<Values>& records) {
    OpenSampleDatabase(m_, "A:SHOP", fields, records);
  }
  void FormatFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    m_.WriteFile("A:F.RPT", text);
  }
  RunResult Print(const std::string& script) { return m_.Run(RunKxPrint, script); }
  bool Exists(const std::string& db) const {
    return m_.FileExists(db + ".HDR") || m_.FileExists(db + ".DTA") || m_.FileExists(db + ".INX");
  }

  HeadlessMachine m_;
};

TEST_F(CloneRun, ShorterCityOfTheWorkedExample) {
  Database({{"NAME", 15}, {"CITY", 10}}, {{"SMITH", "BOSTON"}, {"JONES", "AUSTIN"}});
  FormatFile({":SHOP", " 1", " 2"});
  // Clone, change CITY: a length of 0 and one of 66 are refused, then 5.
  const RunResult r = Print(
      "F{ENTER}D{ENTER}C{ENTER}Y{ENTER}XX{ENTER}CI{ENTER}0{ENTER}66{ENTER}5{ENTER}{ENTER}"
      "B{ENTER}NEW{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  EXPECT_EQ(m_.console.beeps(), 4) << "XX, 0 and 66 refused, and the clone made";
  EXPECT_EQ(m_.ReadFile("B:NEW.HDR"), "NAME\r\n 15\r\nCITY\r\n 5\r\n");
  EXPECT_EQ(m_.ReadFile("B:NEW.DTA"), "SMITH" + Blanks(10) + "BOSTO\r" + "JONES" + Blanks(10) + "AUSTI\r" + kEndLine);
  EXPECT_EQ(m_.ReadFile("B:NEW.INX"), kEndLine);
  EXPECT_FALSE(m_.FileExists("B:NEW.LST"));
}

TEST_F(CloneRun, ScreenAfterTheClone) {
  Database({{"NAME", 15}}, {{"SMITH"}});
  FormatFile({":SHOP", " 1"});
  const RunResult r = Print("F{ENTER}D{ENTER}C{ENTER}N{ENTER}A{ENTER}NEW{ENTER}A{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  // The closing menu below, after an empty line, scrolls the screen up by one.
  EXPECT_EQ(m_.console.RowText(18), "NEW: Database created.");
  EXPECT_EQ(m_.console.RowText(19), "");
  EXPECT_EQ(m_.console.RowText(20), "Remember: The first time you use it");
  EXPECT_EQ(m_.console.RowText(21), "you must sort it.");
  EXPECT_EQ(m_.console.RowText(22), "");
  EXPECT_EQ(m_.console.RowText(23), "(L)List (S)Sort (F)kx-Base (Q)Quit");
  EXPECT_EQ(m_.console.RowText(25), "Enter L,S,F, or Q:");
  EXPECT_EQ(m_.console.beeps(), 1);
}

TEST_F(CloneRun, FieldLengthListCountsItemsFromOne) {
  Database({{"NAME", 15}, {"CITY", 10}}, {{"SMITH", "BOSTON"}});
  std::vector<std::string> items = {":SHOP", " 1"};
  for (int i = 2; i <= 21; ++i) items.push_back("\"T" + std::to_string(i) + "\"");
  items.push_back(" 2");
  FormatFile(items);
  const RunResult r = Print("F{ENTER}D{ENTER}C{ENTER}Y{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m_.console.RowText(25), "Which field to change:");
  EXPECT_EQ(m_.console.RowText(2), std::string(40, ' ') + "CITY") << "item 22";
  EXPECT_EQ(m_.console.RowText(3), "NAME") << "item 1";
  EXPECT_EQ(m_.console.RowText(4), "\"T2\"");
  EXPECT_EQ(m_.console.RowText(23), "\"T21\"");
}

TEST_F(CloneRun, RecordNumberTextBlanksAndLineBreaks) {
  // Line breaks and the option "0D" change nothing in a clone; the numeric
  // field keeps its value, right-aligned within its old length.
  Database({{"NAME", 6}, {"PRICE#", 8}}, {{"AL", "12.50"}, {"BO", "3"}, {"CY", "7"}});
  FormatFile({":0DSHOP", "-998", "0", "\"N/A\"", "-3", "0", " 2", "0"});
  const RunResult r = Print("F{ENTER}L{ENTER}D{ENTER}C{ENTER}Y{ENTER}PR{ENTER}10{ENTER}{ENTER}A{ENTER}C2{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  EXPECT_EQ(m_.ReadFile("A:C2.HDR"), "RCD.\r\n 4\r\n\"N/A\"\r\n 3\r\n> 3\r\n 3\r\nPRICE#\r\n 10\r\n");
  EXPECT_EQ(m_.ReadFile("A:C2.DTA"), "   1N/A      12.50  \r"
                                     "   2N/A          3  \r"
                                     "   3N/A          7  \r" +
                                         kEndLine);
}

TEST_F(CloneRun, ProtectedCloneReadsOnlyWithItsOwnCode) {
  Database({{"NAME", 10}, {"CITY", 8}}, {{"SMITH", "BOSTON"}, {"JONES", "AUSTIN"}});
  FormatFile({":SHOP", " 2", " 1"});
  // Enter alone is no code: it beeps and the entry goes on.
  const RunResult r =
      Print("F{ENTER}D{ENTER}C{ENTER}N{ENTER}A{ENTER}SAFE!{ENTER}{ENTER}k3y{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  const ScrambleKey key = DeriveKey("k3y");
  const HeaderReadResult header = ReadHeader(m_.drives, "A:SAFE!", key);
  ASSERT_EQ(header.status, HeaderStatus::kOk);
  EXPECT_EQ(header.fields, (std::vector<FieldDef>{{"CITY", 8}, {"NAME", 10}}));
  EXPECT_NE(ReadHeader(m_.drives, "A:SAFE!", DeriveKey("abc")).status, HeaderStatus::kOk);

  std::string data = m_.ReadFile("A:SAFE!.DTA");
  ASSERT_EQ(data.size(), 2u * 19 + 257);
  std::string first = data.substr(0, 19), second = data.substr(19, 19), end = data.substr(38, 255);
  EXPECT_NE(first, "BOSTON  SMITH     \r");
  Unscramble(first, 1, key);
  Unscramble(second, 2, key);
  Unscramble(end, 3, key);
  EXPECT_EQ(first, "BOSTON  SMITH     \r");
  EXPECT_EQ(second, "AUSTIN  JONES     \r");
  EXPECT_EQ(end, std::string(255, '\\'));
  std::string index = m_.ReadFile("A:SAFE!.INX");
  ASSERT_EQ(index.size(), 257u);
  Unscramble(index, 1, key);
  EXPECT_EQ(index, kEndLine);
}

TEST_F(CloneRun, RefusedBeforeAnythingIsWritten) {
  Database({{"NAME", 10}}, {{"SMITH"}});
  // A text no field can hold: the message names it and the kind of output
  // is asked again; R then makes a list instead.
  FormatFile({":SHOP", " 1", "\"\""});
  RunResult r = Print("F{ENTER}D{ENTER}C{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m_.console.RowText(25), "Item \"\" is an empty text: no field can hold it. Press [ENTER]:");

  // The open database as the clone's name: refused, and another name asked.
  FormatFile({":SHOP", " 1"});
  const std::string shop = m_.ReadFile("A:SHOP.DTA");
  r = Print("F{ENTER}D{ENTER}C{ENTER}N{ENTER}A{ENTER}SHOP{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m_.console.RowText(25), "A:SHOP is open: its clone needs another name. Press [ENTER]:");
  r = Print("F{ENTER}D{ENTER}C{ENTER}N{ENTER}A{ENTER}SHOP{ENTER}{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m_.console.RowText(25), "WHICH DRIVE FOR OUTPUT (A-F):");
  EXPECT_EQ(m_.ReadFile("A:SHOP.DTA"), shop);
  EXPECT_EQ(m_.ReadFile("A:SHOP.HDR"), "NAME\r\n 10\r\n");

  // Escape at the selection abandons the cycle: no clone.
  r = Print("F{ENTER}D{ENTER}C{ENTER}N{ENTER}B{ENTER}GONE{ENTER}{ESC}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  EXPECT_FALSE(Exists("B:GONE"));
  // No temporary file left: only the lock file of the name, which holds nothing.
  for (const auto& entry : std::filesystem::directory_iterator(m_.DrivePath('B'))) {
    EXPECT_EQ(entry.path().filename(), "GONE.LCK") << "no temporary file left";
  }
}

TEST_F(CloneRun, ReplacingADatabaseTakesItsSmartKeysAway) {
  Database({{"NAME", 10}}, {{"SMITH"}});
  FormatFile({":SHOP", " 1"});
  WriteSampleDatabase(m_, "B:OLD", {{"CODE", 3}, {"TEXT", 20}}, {{"A1", "x"}, {"B2", "y"}});
  m_.WriteFile("B:OLD.KEY", "\"one\"\r\n");
  const RunResult r = Print("F{ENTER}D{ENTER}C{ENTER}N{ENTER}B{ENTER}OLD{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  EXPECT_EQ(m_.ReadFile("B:OLD.HDR"), "NAME\r\n 10\r\n");
  EXPECT_EQ(m_.ReadFile("B:OLD.DTA"), "SMITH     \r" + kEndLine);
  EXPECT_EQ(m_.ReadFile("B:OLD.INX"), kEndLine);
  EXPECT_FALSE(m_.FileExists("B:OLD.KEY"));
}

// Escape pressed while the records are copied: the console makes Escape
// waiting at the n-th check the run makes once the script is typed.
class EscapeAtCheck : public HeadlessConsole {
 public:
  explicit EscapeAtCheck(int n) : n_(n) {}
  bool KeyWaiting() override {
    if (keys_left() == 0 && n_ > 0 && --n_ == 0) Type("{ESC}Q{ENTER}");
    return HeadlessConsole::KeyWaiting();
  }

 private:
  int n_;
};

TEST_F(CloneRun, EscapeFinishesTheCloneWithTheRecordsSoFar) {
  std::vector<Values> records;
  for (int i = 1; i <= 20; ++i) records.push_back({"N" + std::to_string(i)});
  Database({{"NAME", 4}}, records);
  FormatFile({":SHOP", " 1"});
  EscapeAtCheck console(4);  // before the fourth record
  console.Type("F{ENTER}D{ENTER}C{ENTER}N{ENTER}A{ENTER}PART{ENTER}A{ENTER}");
  Platform platform{console, m_.drives, m_.printer, m_.clock};
  const ProgramExit exit = RunKxPrint(platform, m_.context);
  EXPECT_TRUE(exit.error.empty()) << exit.error;
  EXPECT_EQ(console.keys_left(), 0u) << console.Dump();
  EXPECT_EQ(m_.ReadFile("A:PART.DTA"), "N1  \rN2  \rN3  \r" + kEndLine);
  EXPECT_EQ(m_.ReadFile("A:PART.HDR"), "NAME\r\n 4\r\n");
}

// Every counted file operation of a clone that replaces a database failing
// in turn: the run either ends with the whole clone or leaves no database of
// that name half made (no header beside new data).
TEST_F(CloneRun, AFailureNeverLeavesAHalfClone) {
  Database({{"NAME", 10}}, {{"SMITH"}, {"JONES"}});
  FormatFile({":SHOP", " 1"});
  const std::string data = "SMITH     \rJONES     \r" + kEndLine;
  for (int n = 1; n < 40; ++n) {
    WriteSampleDatabase(m_, "B:OLD", {{"CODE", 3}}, {{"A1"}});
    bool triggered = false;
    {
      ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = ENOSPC});
      // The extra Enter answers "Make output device ready" when the data
      // file's write fails; otherwise the closing menu ignores it.
      Print("F{ENTER}D{ENTER}C{ENTER}N{ENTER}B{ENTER}OLD{ENTER}A{ENTER}{WAIT}{ENTER}{ENTER}Q{ENTER}");
      triggered = FileFaultTriggered();
    }
    if (m_.FileExists("B:OLD.HDR") && m_.ReadFile("B:OLD.HDR") == "NAME\r\n 10\r\n") {
      EXPECT_EQ(m_.ReadFile("B:OLD.DTA"), data) << n;
      EXPECT_EQ(m_.ReadFile("B:OLD.INX"), kEndLine) << n;
    } else if (m_.FileExists("B:OLD.HDR")) {
      EXPECT_EQ(m_.ReadFile("B:OLD.HDR"), "CODE\r\n 3\r\n") << n << ": the old database stays whole";
      EXPECT_EQ(m_.ReadFile("B:OLD.DTA").substr(0, 4), "A1 \r") << n;
    }
    if (n == 1) {
      // The data file's write failed and was written again once the user
      // had made the device ready.
      EXPECT_EQ(m_.ReadFile("B:OLD.HDR"), "NAME\r\n 10\r\n");
      EXPECT_EQ(m_.ReadFile("B:OLD.DTA"), data);
    }
    if (!triggered) {
      EXPECT_EQ(m_.ReadFile("B:OLD.HDR"), "NAME\r\n 10\r\n");
      EXPECT_GT(n, 3);
      return;
    }
  }
  FAIL() << "the clone never ran without a fault";
}

}  // namespace
}  // namespace kx
