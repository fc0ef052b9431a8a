#include "print/report_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "common/database/numeric_value.h"
#include "common/database/scrambler.h"
#include "platform/files/file_error.h"
#include "print/kx_print.h"
#include "print/total_line.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "testing/small_disk.h"

namespace kx {
namespace {

using Values = std::vector<std::string>;

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// A database A:SALES on the machine, the context a hand-over from the main
// program brings, and report formats written straight to the drive.
class ReportRun : public ::testing::Test {
 protected:
  void Database(const std::vector<FieldDef>& fields, const std::vector<Values>& records) {
    OpenSampleDatabase(m_, "A:SALES", fields, records);
    m_.clock.Set(DateTime{2026, 3, 7, 9, 5, 0});
  }
  // NAME (10) and AMOUNT# (8): record i is N<i> with the amount i.
  void Numbered(int n) {
    std::vector<Values> records;
    for (int i = 1; i <= n; ++i) records.push_back({"N" + std::to_string(i), std::to_string(i)});
    Database({{"NAME", 10}, {"AMOUNT#", 8}}, records);
  }
  void Format(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    m_.WriteFile("A:" + name + ".RPT", text);
  }
  RunResult Print(const std::string& script) { return m_.Run(RunKxPrint, script); }
  RunResult PrintWith(Printer& printer, const std::string& script) {
    return m_.Run(
        [&printer](Platform& p, ChainContext& c) {
          Platform mine{p.console, p.drives, printer, p.clock};
          return RunKxPrint(mine, c);
        },
        script);
  }
  std::vector<std::string> Printed() const { return Lines(m_.printer.output()); }

  // The detail line of record i: the name, then the amount right-aligned.
  static std::string Detail(int i) {
    const std::string digits = std::to_string(i);
    return FitToLength("N" + digits, 10) + " " + Blanks(8 - static_cast<int>(digits.size())) + digits + " ";
  }

  HeadlessMachine m_;
};

// The printer's answers: format F, printer, no alignment pattern, no
// subtotals, all records; then Quit at the closing menu.
constexpr const char* kPrintAll = "F{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}";

TEST_F(ReportRun, PrinterPagesOfSixtySixLines) {
  Numbered(60);
  Format("F", {":SALES", " 1", " 2"});
  const RunResult r = Print(kPrintAll);
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  const std::vector<std::string> lines = Printed();
  ASSERT_EQ(lines.size(), 132u) << m_.printer.output();
  // Report width 20: the title at (20 - 5) / 2 = 7.5, rounded to 8 blanks;
  // the page number at column 22.
  EXPECT_EQ(lines[0], "\x12" + Blanks(8) + "SALES") << "narrow codes for a report width below 81";
  EXPECT_EQ(lines[1], "03-07-2026 AT 09:05  Page 1 ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "NAME       AMOUNT#  ");
  EXPECT_EQ(lines[4], "---------- -------- ");
  // Records on lines 6 to 58, then 8 empty lines.
  for (int i = 1; i <= 53; ++i) EXPECT_EQ(lines[static_cast<size_t>(4 + i)], Detail(i)) << i;
  for (size_t l = 58; l < 66; ++l) EXPECT_EQ(lines[l], "") << l;
  EXPECT_EQ(lines[66], Blanks(8) + "SALES");
  EXPECT_EQ(lines[67], "03-07-2026 AT 09:05  Page 2 ");
  EXPECT_EQ(lines[69], "NAME       AMOUNT#  ");
  EXPECT_EQ(lines[71], Detail(54));
  EXPECT_EQ(lines[77], Detail(60));
  EXPECT_EQ(lines[78], "");
  EXPECT_EQ(lines[79], Blanks(23) + "TOTAL");
  EXPECT_EQ(lines[80], std::string(28, '-'));
  EXPECT_EQ(lines[81], TotalLine("AMOUNT#", 1830));
  EXPECT_EQ(lines[82], "Printed 60 of the 60 records.");
  for (size_t l = 83; l < 132; ++l) EXPECT_EQ(lines[l], "") << l;
}

TEST_F(ReportRun, PrinterWideCodesAndAlignmentPattern) {
  // Fields of 65 and 14 and their blanks make a report width of 81.
  Database({{"NAME", 65}, {"CITY", 14}}, {{"A", "B"}});
  Format("F", {":WIDE", " 1", " 2"});
  const RunResult r = Print("F{ENTER}P{ENTER}Y{ENTER}y{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  const std::vector<std::string> lines = Printed();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "\x0F" + std::string(81, 'X')) << "wide codes, then the pattern as wide as the report";
  EXPECT_EQ(lines[1], std::string(81, 'X'));
  EXPECT_EQ(lines[2], Blanks(39) + "WIDE") << "(81 - 4) / 2 = 38.5, rounded away from zero";
}

// The screen: 24 lines a page, so a one-line format with headings shows 19
// records before it waits for Enter.
TEST_F(ReportRun, ScreenPagesOfNineteenRecords) {
  Numbered(25);
  Format("F", {":SALES", " 1", " 2"});
  const RunResult r = Print("F{ENTER}S{ENTER}{ENTER}A{ENTER}{WAIT}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m_.console.RowText(25), " Press [ENTER]:");
  EXPECT_EQ(m_.console.RowText(4), "NAME       AMOUNT#");
  EXPECT_EQ(m_.console.RowText(5), "---------- --------");
  EXPECT_EQ(m_.console.Row(6).substr(0, 20), Detail(1));
  EXPECT_EQ(m_.console.Row(24).substr(0, 20), Detail(19));
}

TEST_F(ReportRun, ScreenWithoutHeadingsStartsAtTheTop) {
  Numbered(30);
  Format("F", {":0HSALES", " 1", " 2"});
  const RunResult r = Print("F{ENTER}S{ENTER}{ENTER}A{ENTER}{WAIT}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m_.console.RowText(25), " Press [ENTER]:");
  EXPECT_EQ(m_.console.Row(1).substr(0, 20), Detail(1));
  EXPECT_EQ(m_.console.Row(24).substr(0, 20), Detail(24));
}

// Subtotals on a change of CITY; AMOUNT# stands twice in the format and a
// computed column multiplies it by QTY#.
class SubtotalRun : public ReportRun {
 protected:
  void SetUp() override {
    Database({{"CITY", 8}, {"AMOUNT#", 8}, {"QTY#", 4}},
             {{"BOSTON", "10", "1"}, {"BOSTON", "20", "2"}, {"DALLAS", "5", "3"}});
    Format("F", {":CITIES", " 1", " 2", " 2", "(AMOUNT#*QTY#)EXT:10.2"});
  }
  // The lines after the page heading, up to the page fill.
  static std::vector<std::string> Body() {
    return {
        "..Subtotals for 2 records..",
        TotalLine("AMOUNT#", 60),  // each record adds its amount twice
        TotalLine("AMOUNT#", 60),
        TotalLine("EXT", 50),
        "",
        "..Subtotals for 1 records..",
        TotalLine("AMOUNT#", 10),
        TotalLine("AMOUNT#", 10),
        TotalLine("EXT", 15),
        "",
        Blanks(23) + "TOTAL",
        std::string(28, '-'),
        TotalLine("AMOUNT#", 70),
        TotalLine("AMOUNT#", 70),
        TotalLine("EXT", 65),
        "Printed 3 of the 3 records.",
    };
  }
};

TEST_F(SubtotalRun, BlocksBeforeANewGroupAndForTheLast) {
  // A field name that matches nothing beeps and asks again.
  const RunResult r = Print("F{ENTER}P{ENTER}N{ENTER}XX{ENTER}CI{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  EXPECT_EQ(m_.console.beeps(), 1);
  const std::vector<std::string> lines = Printed();
  ASSERT_EQ(lines.size(), 66u);
  EXPECT_EQ(lines[3], "CITY     AMOUNT#  AMOUNT#  EXT        ");
  EXPECT_EQ(lines[5].substr(0, 9), "BOSTON   ");
  EXPECT_EQ(lines[6].substr(0, 9), "BOSTON   ");
  const std::vector<std::string> body = Body();
  // The first group's block stands before DALLAS; the empty line that ends
  // the records stands before the last group's block.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[7 + i], body[i]) << i;
  EXPECT_EQ(lines[12].substr(0, 9), "DALLAS   ");
  EXPECT_EQ(lines[13], "");
  for (size_t i = 5; i < body.size(); ++i) EXPECT_EQ(lines[9 + i], body[i]) << i;
  for (size_t l = 9 + body.size(); l < lines.size(); ++l) EXPECT_EQ(lines[l], "") << l;
}

TEST_F(SubtotalRun, DiskListHoldsThePrintedLines) {
  ASSERT_FALSE(Print("F{ENTER}P{ENTER}Y{ENTER}N{ENTER}CI{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out);
  ASSERT_FALSE(Print("F{ENTER}D{ENTER}R{ENTER}B{ENTER}cities{ENTER}CI{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out)
      << m_.console.Dump();
  const std::string printed = m_.printer.output();
  const std::string codes_and_pattern = "\x12" + std::string(37, 'X') + "\r\n";
  ASSERT_EQ(printed.substr(0, codes_and_pattern.size()), codes_and_pattern);
  EXPECT_EQ(m_.ReadFile("B:CITIES.LST"), printed.substr(codes_and_pattern.size()));
}

TEST_F(SubtotalRun, ScreenShowsTheSameLines) {
  for (const std::string subtotals : {"CI{ENTER}", "{ENTER}"}) {
    SCOPED_TRACE(subtotals);
    m_.printer = CapturePrinter();
    ASSERT_FALSE(Print("F{ENTER}P{ENTER}N{ENTER}" + subtotals + "A{ENTER}{WAIT}Q{ENTER}").keys_ran_out);
    std::vector<std::string> expected;
    for (const std::string& l : Printed()) {
      const size_t end = l.find_last_not_of(' ');
      if (end != std::string::npos) expected.push_back(l.substr(0, end + 1));
    }
    // Without the title and date lines of the printed page.
    expected.erase(expected.begin(), expected.begin() + 2);

    // Stops at the closing menu, before Quit clears the screen.
    const RunResult r = Print("F{ENTER}S{ENTER}" + subtotals + "A{ENTER}{WAIT}{ENTER}");
    ASSERT_TRUE(r.keys_ran_out);
    ASSERT_NE(m_.console.Dump().find("Enter L,S,F, or Q:"), std::string::npos) << m_.console.Dump();
    std::vector<std::string> shown;
    for (int row = 1; row <= 25; ++row) {
      const std::string text = m_.console.RowText(row);
      if (!text.empty()) shown.push_back(text);
    }
    // Every printed line is on the screen, in the same order; the pause
    // before the totals takes none of them away.
    size_t next = 0;
    for (const std::string& line : shown) {
      if (next < expected.size() && line == expected[next]) ++next;
    }
    EXPECT_EQ(next, expected.size()) << "missing: " << (next < expected.size() ? expected[next] : "") << "\n"
                                     << m_.console.Dump();
  }
}

struct OptionCase {
  const char* title;
  std::vector<std::string> present;  // lines the printout holds
  std::vector<std::string> absent;   // lines it must not hold
};

TEST_F(SubtotalRun, TitleOptions) {
  const std::string total = Blanks(23) + "TOTAL";
  const std::string counts = "Printed 3 of the 3 records.";
  const std::string heading = "CITY     AMOUNT#  AMOUNT#  EXT        ";
  const OptionCase cases[] = {
      {"0TCITIES", {"..Subtotals for 1 records..", TotalLine("EXT", 15)}, {total, counts, TotalLine("EXT", 65)}},
      {"0DCITIES", {heading, "..Subtotals for 2 records..", total, TotalLine("EXT", 65), counts}, {}},
      {"0HCITIES", {"..Subtotals for 2 records..", total, counts}, {heading, Blanks(16) + "CITIES"}},
  };
  for (const OptionCase& c : cases) {
    m_.printer = CapturePrinter();
    Format("F", {":" + std::string(c.title), " 1", " 2", " 2", "(AMOUNT#*QTY#)EXT:10.2"});
    ASSERT_FALSE(Print("F{ENTER}P{ENTER}N{ENTER}CI{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out) << c.title;
    const std::vector<std::string> lines = Printed();
    auto holds = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    for (const std::string& l : c.present) EXPECT_TRUE(holds(l)) << c.title << ": " << l;
    for (const std::string& l : c.absent) EXPECT_FALSE(holds(l)) << c.title << ": " << l;
    EXPECT_EQ(lines.size() % 66, 0u) << c.title << ": whole pages";
    if (std::string(c.title).starts_with("0D")) {
      for (const std::string& l : lines) EXPECT_FALSE(l.starts_with("BOSTON") || l.starts_with("DALLAS")) << l;
    }
  }
}

TEST_F(SubtotalRun, NewPagePauseAtEveryPageEnd) {
  Format("F", {":0CCITIES", " 1", " 2"});
  const RunResult r = Print("F{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m_.console.RowText(25), "NEW PAGE. Press [ENTER]:");
  EXPECT_EQ(Printed().size(), 66u) << "the page is filled before the pause";
}

// A tab to a column the line has passed begins a second line for every
// record; the page check after each record sees both lines, so every page
// stays 66 lines long.
TEST_F(ReportRun, TwoLineRecordsMadeByATabKeepThePageLength) {
  Numbered(80);
  Format("F", {":SALES", " 1", "=5", " 2"});
  ASSERT_FALSE(Print(kPrintAll).keys_ran_out) << m_.console.Dump();
  const std::vector<std::string> lines = Printed();
  ASSERT_EQ(lines.size() % 66, 0u);
  ASSERT_GE(lines.size(), 3u * 66);
  // The tab sets the report width to 5; AMOUNT# makes it 14: the title
  // stands at (14 - 5) / 2 = 4.5, rounded to 5 blanks.
  const std::string title = Blanks(5) + "SALES";
  std::vector<std::string> records;
  for (size_t page = 0; page * 66 < lines.size(); ++page) {
    const size_t top = page * 66;
    EXPECT_EQ(lines[top], (page == 0 ? "\x12" : "") + title) << "page " << page + 1;
    EXPECT_EQ(lines[top + 1], "03-07-2026 AT 09:05  Page" + InlineNumber(static_cast<long>(page + 1)));
    for (size_t l = top + 7; l < top + 66; ++l) {
      if (lines[l].starts_with("N")) records.push_back(lines[l]);
    }
  }
  ASSERT_EQ(records.size(), 80u) << "every record once";
  for (int i = 1; i <= 80; ++i) EXPECT_EQ(records[static_cast<size_t>(i - 1)], FitToLength("N" + std::to_string(i), 10) + " ");
}

// PRT.CTL's lines per page and page length; a page that the last record
// fills is begun anew before the totals, which follow its headings.
TEST_F(ReportRun, PageSizeFromThePrinterControlFile) {
  std::ofstream(m_.root() / "PRT.CTL", std::ios::binary) << "/LINES,10\r\n/PAGELEN,12\r\n";
  Numbered(10);
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(Print(kPrintAll).keys_ran_out) << m_.console.Dump();
  const std::vector<std::string> lines = Printed();
  ASSERT_EQ(lines.size(), 36u);
  for (size_t page = 0; page < 3; ++page) {
    EXPECT_EQ(lines[page * 12 + 1], "03-07-2026 AT 09:05  Page" + InlineNumber(static_cast<long>(page + 1)));
  }
  EXPECT_EQ(lines[5], Detail(1));
  EXPECT_EQ(lines[9], Detail(5));
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[17], Detail(6));
  EXPECT_EQ(lines[21], Detail(10));
  EXPECT_EQ(lines[29], "");
  EXPECT_EQ(lines[30], Blanks(23) + "TOTAL");
  EXPECT_EQ(lines[33], "Printed 10 of the 10 records.");
}

// A printed report needs a title: one stored without asks for it, and the
// title typed there takes its options too.
TEST_F(ReportRun, PrintedReportWithoutTitleAsksForIt) {
  Numbered(3);
  Format("F", {":", " 1", " 2"});
  ASSERT_FALSE(Print("F{ENTER}P{ENTER}N{ENTER}0TMONTHLY{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out)
      << m_.console.Dump();
  const std::vector<std::string> lines = Printed();
  ASSERT_EQ(lines.size(), 66u);
  EXPECT_EQ(lines[0], "\x12" + Blanks(7) + "MONTHLY");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Blanks(23) + "TOTAL"), 0) << "option 0T";
  // The screen asks for no title.
  ASSERT_FALSE(Print("F{ENTER}S{ENTER}{ENTER}A{ENTER}{WAIT}{ENTER}{WAIT}Q{ENTER}").keys_ran_out) << m_.console.Dump();
}

TEST_F(ReportRun, NothingSelectedCountsTheExaminedRecords) {
  Numbered(15);
  // Index entry 3 deleted: 14 records are examined.
  std::string index = m_.ReadFile("A:SALES.INX");
  index[2 * 8] = '/';
  m_.WriteFile("A:SALES.INX", index);
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(Print("F{ENTER}P{ENTER}N{ENTER}{ENTER}S{ENTER}NA{ENTER}={ENTER}ZZZ{ENTER}E{ENTER}{WAIT}Q{ENTER}")
                   .keys_ran_out)
      << m_.console.Dump();
  const std::vector<std::string> lines = Printed();
  ASSERT_EQ(lines.size(), 66u);
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[9], "Printed 0 of the 14 records.");
}

TEST_F(ReportRun, EmptyDatabaseWritesNothing) {
  Numbered(0);
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(Print(kPrintAll).keys_ran_out) << m_.console.Dump();
  EXPECT_EQ(m_.printer.output(), "\x12");
}

// A printer that does something to the console after a given write.
class ActingPrinter : public CapturePrinter {
 public:
  ActingPrinter(Console& console, int fail_from, int fail_count, std::string keys, int keys_after)
      : console_(static_cast<HeadlessConsole&>(console)),
        fail_from_(fail_from),
        fail_count_(fail_count),
        keys_(std::move(keys)),
        keys_after_(keys_after) {}
  void Write(std::string_view bytes) override {
    ++writes_;
    if (writes_ >= fail_from_ && writes_ < fail_from_ + fail_count_) {
      console_.Type("{ENTER}");  // the user answers the make-ready question
      throw FileError(err::kDeviceIoError);
    }
    CapturePrinter::Write(bytes);
    if (writes_ == keys_after_) console_.Type(keys_);
  }

 private:
  HeadlessConsole& console_;
  int fail_from_, fail_count_;
  std::string keys_;
  int keys_after_;
  int writes_ = 0;
};

TEST_F(ReportRun, PrinterFaultsLeaveEveryLineOnce) {
  Numbered(70);
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(Print(kPrintAll).keys_ran_out);
  const std::string clean = m_.printer.output();

  ActingPrinter flaky(m_.console, 20, 3, "", 0);  // writes 20 to 22 fail
  PrintWith(flaky, "F{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}");
  EXPECT_EQ(flaky.output(), clean);
  EXPECT_EQ(m_.console.keys_left(), 0u);
}

TEST_F(ReportRun, EscapeStopsAtTheNextRecord) {
  Numbered(40);
  Format("F", {":SALES", " 1", " 2"});
  // Escape is pressed while the tenth line is printed (the eleventh write:
  // the first opens the printer): the title block (3), the headings (2) and
  // records 1 to 5.
  ActingPrinter printer(m_.console, 0, 0, "{ESC}Q{ENTER}", 11);
  const RunResult r = PrintWith(printer, "F{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}");
  EXPECT_FALSE(r.keys_ran_out) << m_.console.Dump();
  const std::vector<std::string> lines = Lines(printer.output());
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[9], Detail(5));
}

TEST_F(ReportRun, ProtectedListFileIsScrambledLineByLine) {
  Numbered(3);
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(
      Print("F{ENTER}D{ENTER}R{ENTER}B{ENTER}list!{ENTER}key9{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out)
      << m_.console.Dump();
  ASSERT_FALSE(Print("F{ENTER}D{ENTER}R{ENTER}B{ENTER}plain{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out);
  const std::vector<std::string> plain = Lines(m_.ReadFile("B:PLAIN.LST"));
  std::vector<std::string> scrambled = Lines(m_.ReadFile("B:LIST!.LST"));
  ASSERT_EQ(scrambled.size(), plain.size());
  EXPECT_NE(scrambled[5], plain[5]);
  // Heading lines at number 0, records at 1, 2, 3, what follows at 3.
  const ScrambleKey key = DeriveKey("key9");
  for (size_t i = 0; i < plain.size(); ++i) {
    const uint16_t number = i < 5 ? 0 : static_cast<uint16_t>(std::min<size_t>(i - 4, 3));
    Unscramble(scrambled[i], number, key);
    EXPECT_EQ(scrambled[i], plain[i]) << i;
  }
}

// Under a UTF-8 locale a list file is UTF-8 with its columns in characters;
// the printer and a scrambled list file keep code page 437.
TEST_F(ReportRun, ListFileFollowsTheCharacterSetPrinterAndScrambledFileDoNot) {
  m_.platform.text_charset = TextCharset::kUtf8;
  Database({{"NAME", 10}, {"AMOUNT#", 8}}, {{"Jos\x82 N\xA3\xA4" "ez", "1"}, {"\x8F" "ke", "2"}});
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(
      Print("F{ENTER}D{ENTER}R{ENTER}B{ENTER}plain{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out)
      << m_.console.Dump();
  ASSERT_FALSE(
      Print("F{ENTER}D{ENTER}R{ENTER}B{ENTER}list!{ENTER}key9{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out);
  ASSERT_FALSE(Print(kPrintAll).keys_ran_out);
  const std::string jose = "Jos\x82 N\xA3\xA4" "ez        1 ";
  const std::string ake = "\x8F" "ke               2 ";

  const std::vector<std::string> plain = Lines(m_.ReadFile("B:PLAIN.LST"));
  ASSERT_GT(plain.size(), 6u);
  EXPECT_EQ(plain[5], "Jos\u00e9 N\u00fa\u00f1ez        1 ");
  EXPECT_EQ(plain[6], "\u00c5ke               2 ");
  std::vector<std::string> scrambled = Lines(m_.ReadFile("B:LIST!.LST"));
  ASSERT_GT(scrambled.size(), 6u);
  Unscramble(scrambled[5], 1, DeriveKey("key9"));
  EXPECT_EQ(scrambled[5], jose);
  const std::vector<std::string> printed = Printed();
  ASSERT_GT(printed.size(), 6u);
  EXPECT_EQ(printed[5], jose);
  EXPECT_EQ(printed[6], ake);
}

TEST_F(ReportRun, ListFileOnADriveThatIsNotReadyAsksAgain) {
  Numbered(2);
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(
      Print("F{ENTER}D{ENTER}L{ENTER}C{ENTER}out{ENTER}{ENTER}B{ENTER}out{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}")
          .keys_ran_out)
      << m_.console.Dump();
  EXPECT_TRUE(m_.FileExists("B:OUT.LST"));
  EXPECT_EQ(Lines(m_.ReadFile("B:OUT.LST"))[5], Detail(1));
}

// Each alignment pattern is a print job of its own, so that it comes out
// of the printer before the next question; the report is the last job.
TEST_F(ReportRun, EachAlignmentPatternIsAPrintJob) {
  Numbered(2);
  Format("F", {":SALES", " 1", " 2"});
  ASSERT_FALSE(Print("F{ENTER}P{ENTER}Y{ENTER}y{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}Q{ENTER}").keys_ran_out);
  const std::vector<std::string>& jobs = m_.printer.jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0], "\x12" + std::string(20, 'X') + "\r\n");
  EXPECT_EQ(jobs[1], std::string(20, 'X') + "\r\n");
  EXPECT_EQ(jobs[2].substr(0, 15), Blanks(8) + "SALES\r\n");
  EXPECT_EQ(jobs[0] + jobs[1] + jobs[2], m_.printer.output()) << "the bytes are the same as in one job";
}

// Counts the ends of jobs the printer was asked for, and notes the order.
class WatchedPrinter : public Printer {
 public:
  explicit WatchedPrinter(Printer& inner) : inner_(inner) {}
  void Write(std::string_view bytes) override { inner_.Write(bytes); }
  void Finish() override {
    events += "F";
    inner_.Finish();
  }
  void Abandon() override {
    events += "A";
    inner_.Abandon();
  }
  std::string events;

 private:
  Printer& inner_;
};

struct NotReadyCase {
  const char* what;
  bool off_at_opening;
  const char* script;
  const char* events;  // F: an end of the job asked for, A: the job dropped
};

void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.what; }

class PrinterNotReady : public ReportRun, public ::testing::WithParamInterface<NotReadyCase> {};

// A printer that is not ready never traps the user: Escape at its question
// ends the report, what was printed stays printed, the job is dropped and
// the closing menu follows.
TEST_P(PrinterNotReady, EscapeGivesUpOnIt) {
  const NotReadyCase& c = GetParam();
  Numbered(3);
  Format("F", {":SALES", " 1", " 2"});
  m_.printer.set_failing(c.off_at_opening);
  m_.printer.set_failing_finish(true);
  WatchedPrinter printer(m_.printer);
  const RunResult r = PrintWith(printer, c.script);
  EXPECT_FALSE(r.keys_ran_out) << m_.console.Dump();
  EXPECT_TRUE(r.exit.error.empty()) << r.exit.error;
  EXPECT_TRUE(m_.printer.jobs().empty());
  // Escape at the question dropped the job; nothing ended it after that.
  EXPECT_EQ(printer.events, c.events);
  if (!c.off_at_opening) {
    EXPECT_EQ(Lines(m_.printer.output()).size(), 66u) << "what was printed stays printed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterNotReady,
    ::testing::Values(NotReadyCase{"OffAtOpening", true, "F{ENTER}P{ENTER}{ESC}Q{ENTER}", ""},
                      NotReadyCase{"RefusesTheEndOfTheJob", false,
                                   "F{ENTER}P{ENTER}N{ENTER}{ENTER}A{ENTER}{WAIT}{ENTER}{ESC}Q{ENTER}", "FFA"}),
    [](const ::testing::TestParamInfo<NotReadyCase>& info) { return std::string(info.param.what); });

struct FullDiskCase {
  const char* what;
  int records;
  const char* script;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.what; }

class FullDisk : public ReportRun, public ::testing::WithParamInterface<FullDiskCase> {};

// A list file or clone on a full disk (a real small tmpfs as drive B): the
// retry question takes Escape, which removes the partial file, leaves the
// database as it was and shows the closing menu.
TEST_P(FullDisk, EscapeRemovesThePartialOutput) {
  const FullDiskCase& c = GetParam();
  Numbered(c.records);
  Format("F", {":SALES", " 1", " 2"});
  const std::string hdr = m_.ReadFile("A:SALES.HDR"), dta = m_.ReadFile("A:SALES.DTA"),
                    inx = m_.ReadFile("A:SALES.INX");
  std::vector<std::string> left;
  {
    SmallDisk disk(m_.DrivePath('B'), 256);
    disk.Fill("FILLER");
    const RunResult r = Print(std::string(c.script) + "Q{ENTER}");
    EXPECT_FALSE(r.keys_ran_out) << "Escape must leave the retry\n" << m_.console.Dump();
    EXPECT_TRUE(r.exit.error.empty()) << r.exit.error;
    for (const auto& e : std::filesystem::directory_iterator(m_.DrivePath('B'))) {
      const std::string name = e.path().filename().string();
      // A clone target's lock file is no output: it stays, empty and harmless.
      if (!name.ends_with(".LCK")) left.push_back(name);
    }
  }
  EXPECT_EQ(left, std::vector<std::string>{"FILLER"}) << "no partial output is left";
  EXPECT_EQ(m_.ReadFile("A:SALES.HDR"), hdr);
  EXPECT_EQ(m_.ReadFile("A:SALES.DTA"), dta);
  EXPECT_EQ(m_.ReadFile("A:SALES.INX"), inx);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(
        FullDiskCase{"ListFileFailingAtItsEnd", 50, "F{ENTER}D{ENTER}R{ENTER}B{ENTER}OUT{ENTER}{ENTER}A{ENTER}{WAIT}{ESC}"},
        FullDiskCase{"ListFileFailingPartWay", 4000,
                     "F{ENTER}D{ENTER}R{ENTER}B{ENTER}OUT{ENTER}{ENTER}A{ENTER}{WAIT}{ESC}"},
        FullDiskCase{"Clone", 4000, "F{ENTER}D{ENTER}C{ENTER}N{ENTER}B{ENTER}COPY{ENTER}A{ENTER}{WAIT}{ESC}"}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kx
