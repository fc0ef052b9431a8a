#include "print/label_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/kx_print.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Lines = std::vector<std::string>;

const std::vector<FieldDef> kFields = {{"NAME", 12}, {"ADDR", 10}, {"CITY", 10}, {"PRICE#", 10}};

ReportFormat Format(const Lines& lines) {
  ReportFormat f;
  for (const std::string& line : lines) f.items.push_back(ParseItemLine(line));
  MeasureFormat(f, kFields);
  return f;
}

// The label's lines, the last one ended as the run ends it.
Lines Label(const ReportFormat& f, const Lines& values, int position = 1) {
  ReportTotals totals;
  LinesSink out;
  WriteLabel(f, kFields, values, position, totals, out);
  out.EndLine();
  return out.lines;
}

TEST(LabelWriter, SqueezedValue) {
  EXPECT_EQ(SqueezedValue("JOHN        "), "JOHN");
  EXPECT_EQ(SqueezedValue("12 MAIN    ST  "), "12 MAIN ST");
  EXPECT_EQ(SqueezedValue("     12.50"), " 12.50");
  EXPECT_EQ(SqueezedValue("          "), "");
  EXPECT_EQ(SqueezedValue(""), "");
}

TEST(LabelWriter, CasesOfTheLabelRules) {
  // NAME / ADDR / CITY / / /
  const ReportFormat block = Format({" 1", "0", " 2", "0", " 3", "0", "0", "0"});
  // The same without the trailing line breaks.
  const ReportFormat open = Format({" 1", "0", " 2", "0", " 3"});
  // One line: NAME, blanks 1, ADDR.
  const ReportFormat line = Format({" 1", "-1", " 2"});
  struct Case {
    const char* what;
    const ReportFormat& format;
    Lines values;
    Lines label;
  };
  const Case cases[] = {
      {"every field filled", block, {"SMITH", "1 ELM ST", "BOSTON", ""}, {"SMITH ", "1 ELM ST ", "BOSTON ", "", "", ""}},
      {"a blank address moves its line to the end", block, {"SMITH", "", "BOSTON", ""},
       {"SMITH ", "BOSTON ", "", "", "", ""}},
      {"all blank keeps the height", block, {"", "", "", ""}, {"", "", "", "", "", ""}},
      {"no trailing breaks: nothing makes up the lost line", open, {"SMITH", "", "BOSTON", ""},
       {"SMITH ", "BOSTON "}},
      {"blanks item between two fields", line, {"JOHN", "SMITH", "", ""}, {"JOHN   SMITH "}},
      {"an empty first field drops the blanks after it", line, {"", "SMITH", "", ""}, {"SMITH "}},
  };
  for (const Case& c : cases) EXPECT_EQ(Label(c.format, c.values), c.label) << c.what;
}

TEST(LabelWriter, BlankFieldAfterSomethingVisibleKeepsTheBlanks) {
  // NAME, ADDR (empty), blanks 2, CITY.
  const ReportFormat f = Format({" 1", " 2", "-2", " 3"});
  EXPECT_EQ(Label(f, {"JOHN", "", "BOSTON", ""}), Lines{"JOHN    BOSTON "});
}

TEST(LabelWriter, NumbersTextsAndRecordNumber) {
  const ReportFormat f = Format({"-998", "\"DUE\"", " 4", "0", "(PRICE#*2)X:8.2"});
  ReportTotals totals;
  LinesSink out;
  WriteLabel(f, kFields, {"A", "", "", "12.50"}, 7, totals, out);
  out.EndLine();
  EXPECT_EQ(out.lines, (Lines{"   7 DUE  12.50 ", "  25.00  "}))
      << "a numeric field is right-aligned, then squeezed to one leading blank";
  EXPECT_DOUBLE_EQ(totals.field_total[4], 12.5);
  EXPECT_DOUBLE_EQ(totals.computed_total[1], 25.0);
}

// A database and a format on a machine, printed as labels to a list file.
class LabelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<FieldDef> fields = {{"NAME", 12}, {"ADDR", 10}, {"CITY", 10}};
    const std::vector<Lines> records = {
        {"JOHN SMITH", "1 ELM ST", "BOSTON"},
        {"ANN  LEE", "", "DALLAS"},
        {"BOB KING", "9 OAK AVE", "RENO"},
    };
    OpenSampleDatabase(m_, "A:PEOPLE", fields, records);
  }
  void Format(const std::string& title, const Lines& items) {
    std::string text = ":" + title + "\r\n";
    for (const std::string& l : items) text += l + "\r\n";
    m_.WriteFile("A:F.RPT", text);
  }

  HeadlessMachine m_;
};

// Format F, labels, disk list file A:LABELS, all records, then Quit.
constexpr const char* kLabelsToDisk = "F{ENTER}L{ENTER}D{ENTER}L{ENTER}A{ENTER}LABELS{ENTER}A{ENTER}{WAIT}Q{ENTER}";

TEST_F(LabelRun, ListFileBytes) {
  // The option "0D" (no detail lines) has no place in labels: they print whole.
  for (const char* title : {"ADDRESSES", "0DADDRESSES"}) {
    SCOPED_TRACE(title);
    Format(title, {" 1", "0", " 2", "0", " 3", "0", "0"});
    const RunResult r = m_.Run(RunKxPrint, kLabelsToDisk);
    ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
    // No title, headings, totals or counts; every label 5 lines; one empty
    // line after the last.
    EXPECT_EQ(m_.ReadFile("A:LABELS.LST"),
              "JOHN SMITH \r\n1 ELM ST \r\nBOSTON \r\n\r\n\r\n"
              "ANN LEE \r\nDALLAS \r\n\r\n\r\n\r\n"
              "BOB KING \r\n9 OAK AVE \r\nRENO \r\n\r\n\r\n"
              "\r\n");
  }
}

TEST_F(LabelRun, PageOptionPutsNineteenEmptyLinesBeforeEveryLabel) {
  Format("0CADDRESSES", {" 1", "0", " 3"});
  // Each label waits at "NEW PAGE." for Enter; keys typed before that would
  // be taken, and ignored, by the run's check for Escape.
  const RunResult r = m_.Run(
      RunKxPrint, "F{ENTER}L{ENTER}D{ENTER}L{ENTER}A{ENTER}LABELS{ENTER}A{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  std::string nineteen;
  for (int i = 0; i < 19; ++i) nineteen += "\r\n";
  EXPECT_EQ(m_.ReadFile("A:LABELS.LST"), nineteen + "JOHN SMITH \r\nBOSTON \r\n" + nineteen +
                                             "ANN LEE \r\nDALLAS \r\n" + nineteen + "BOB KING \r\nRENO \r\n\r\n");
}

TEST_F(LabelRun, PrinterCodesAndPatternByTheWidestLine) {
  // Widest line: NAME (12 + 1) and CITY (10 + 1) = 24.
  Format("ADDRESSES", {" 1", " 3", "0", " 2", "0"});
  const RunResult r = m_.Run(RunKxPrint, "F{ENTER}L{ENTER}P{ENTER}Y{ENTER}N{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m_.console.Dump();
  EXPECT_EQ(m_.printer.output(), "\x12" + std::string(24, 'X') +
                                     "\r\n"
                                     "JOHN SMITH BOSTON \r\n1 ELM ST \r\n\r\n"
                                     "ANN LEE DALLAS \r\n\r\n\r\n"
                                     "BOB KING RENO \r\n9 OAK AVE \r\n\r\n"
                                     "\r\n");
}

}  // namespace
}  // namespace kx
