#include "print/report_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/numeric_value.h"
#include "platform/file_error.h"
#include "print/kx_print.h"
#include "print/total_line.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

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
    WriteSampleDatabase(m_, "A:SALES", fields, records);
    const Layout layout = MakeLayout(fields);
    ChainContext& c = m_.context;
    c.database = "A:SALES";
    c.record_length = static_cast<int16_t>(-layout.record_length);
    c.entry_size = static_cast<int16_t>(layout.entry_size);
    c.screen_width = 80;
    c.record_count = static_cast<int16_t>(records.size());
    c.field_count = static_cast<int16_t>(fields.size());
    c.foreground = 7;
    for (size_t i = 0; i < fields.size(); ++i) {
      c.field_names[i + 1] = fields[i].name;
      c.field_lengths[i + 1] = static_cast<int16_t>(fields[i].length);
    }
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

}  // namespace
}  // namespace kx
