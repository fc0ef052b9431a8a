#include "label/kx_label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files/file_error.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Six-line labels as a list file holds them: text lines first, the lines
// of blank fields moved to the end, and one empty line after the last label.
std::string SixLineLabels(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    for (const std::string& l : {"NAME " + std::to_string(i), "STREET " + std::to_string(i),
                                 "CITY " + std::to_string(i), std::string(), std::string(), std::string()}) {
      lines.push_back(l);
    }
  }
  lines.push_back("");
  return Lines(lines);
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(KxLabel, PrintsThreeAcrossWithAlignmentPatternAndTwoCopies) {
  HeadlessMachine m;
  m.WriteFile("B:ONEUP.LST", SixLineLabels(4));
  // drive, file (typed in lower case), across, first and second column,
  // start label, copies, an alignment pattern, then L.
  int status = m.RunLines(KxLabel, "b\noneup.lst\n3\n1\n21\n1\n2\na\nL\n");
  EXPECT_EQ(status, 0);
  std::vector<std::string> screen = m.line_console.Lines();
  EXPECT_FALSE(Has(screen, "to the top of the next label?")) << "the pitch comes from the file";
  EXPECT_TRUE(Has(screen, "ONEUP   .LST"));
  EXPECT_TRUE(Has(screen, "\xBA             KX-LABEL              \xBA"));

  const std::string pattern = std::string(15, 'X') + "     ";
  std::string row1 = "NAME 1              NAME 2              NAME 3\r\n"
                     "STREET 1            STREET 2            STREET 3\r\n"
                     "CITY 1              CITY 2              CITY 3\r\n"
                     "                                         \r\n"
                     "                                         \r\n"
                     "                                         \r\n";
  std::string row2 = "NAME 4                                   \r\n"
         "STREET 4                                 \r\n"
         "CITY 4                                   \r\n"
         "                                         \r\n"
         "                                         \r\n"
         "                                         \r\n";
  EXPECT_EQ(m.printer.output(), pattern + pattern + pattern + "\r\n" + row1 + row2 + row1 + row2);
}

TEST(KxLabel, AsksThePitchWhenTheFileCannotTellAndRepeatsBadAnswers) {
  HeadlessMachine m;
  m.WriteFile("A:ONE.LST", Lines({"ONLY LABEL", "", "", ""}));
  // pitch: text, 43 (beep), 4; across 11 (beep), 1; first 1; second 6
  // (width 5: beep, back to the first column) then 2 and 10; start 0 (beep)
  // then 1; copies 1; X (beep) then l.
  int status = m.RunLines(KxLabel, "A\nONE.LST\nfour\n43\n4\n11\n1\n1\n6\n2\n10\n0\n1\n1\nX\nl\n");
  EXPECT_EQ(status, 0);
  std::vector<std::string> screen = m.line_console.Lines();
  EXPECT_TRUE(Has(screen, "    to the top of the next label? four"));
  EXPECT_EQ(m.line_console.beeps(), 5);
  EXPECT_EQ(m.printer.output(), " ONLY LAB\r\n  \r\n  \r\n  \r\n");
}

TEST(KxLabel, AFileThatCannotBeOpenedIsNamedAndAskedAgain) {
  HeadlessMachine m;
  m.WriteFile("B:MAILLBL.LST", SixLineLabels(1));
  // Not found as typed nor with .LST; then the name without its extension
  // (a single label: its height is asked).
  EXPECT_EQ(m.RunLines(KxLabel, "B\nMISSING\nmaillbl\n6\n1\n1\n21\n1\n1\nL\n"), 0);
  const std::vector<std::string> lines = m.line_console.Lines();
  EXPECT_TRUE(Has(lines, "Cannot open B:MISSING: File Not Found"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "What is the FileName of the"), 2);
  EXPECT_EQ(m.printer.output().substr(0, 8), "NAME 1\r\n");
  // An empty answer ends the program, nothing printed.
  HeadlessMachine ends;
  EXPECT_EQ(ends.RunLines(KxLabel, "A\nMISSING.LST\n\n"), 1);
  EXPECT_TRUE(Has(ends.line_console.Lines(), "Cannot open A:MISSING.LST: File Not Found"));
  EXPECT_FALSE(Has(ends.line_console.Lines(), "KX-LABEL ended: the input closed before every question was answered."));
  EXPECT_TRUE(ends.printer.output().empty());
  HeadlessMachine no_drive("A");
  EXPECT_EQ(no_drive.RunLines(KxLabel, "C\n"), 1);
  EXPECT_TRUE(Has(no_drive.line_console.Lines(), "Cannot list drive C: Disk Not Ready"));
  EXPECT_TRUE(no_drive.printer.output().empty());
}

TEST(KxLabel, InputThatEndsEarlyEndsTheProgramCleanly) {
  HeadlessMachine m;
  m.WriteFile("A:ONE.LST", SixLineLabels(2));
  EXPECT_EQ(m.RunLines(KxLabel, "A\nONE.LST\n3\n"), 1);
  EXPECT_TRUE(m.printer.output().empty());
}

TEST(KxLabel, EscapeEndsOnlyTheCurrentCopy) {
  HeadlessMachine m;
  m.WriteFile("A:ONE.LST", SixLineLabels(2));
  m.line_console.PressKeyAtCheck(1, 27);  // at the first check of the first copy
  EXPECT_EQ(m.RunLines(KxLabel, "A\nONE.LST\n1\n1\n11\n1\n2\nL\n"), 0);
  // The second copy prints both labels.
  EXPECT_EQ(m.printer.output(), "NAME 1\r\nSTREET 1\r\nCITY 1\r\n \r\n \r\n \r\n"
                                "NAME 2\r\nSTREET 2\r\nCITY 2\r\n \r\n \r\n \r\n");
}

// A printer that fails its first writes, as one switched off would.
class FlakyPrinter : public Printer {
 public:
  explicit FlakyPrinter(int failures) : failures_(failures) {}
  void Write(std::string_view bytes) override {
    if (failures_ > 0) {
      --failures_;
      throw FileError(err::kDeviceIoError);
    }
    output += bytes;
  }
  std::string output;

 private:
  int failures_;
};

TEST(KxLabel, APrinterThatFailsIsRetriedAfterEnter) {
  HeadlessMachine m;
  m.WriteFile("A:ONE.LST", Lines({"A", "", "B", "", ""}));
  FlakyPrinter printer(2);
  LinePlatform platform{m.line_console, m.drives, printer, m.clock};
  m.line_console.Type("A\nONE.LST\n1\n1\n7\n1\n1\nL\n\n\n");
  EXPECT_EQ(KxLabel(platform), 0);
  EXPECT_EQ(printer.output, "A\r\n \r\nB\r\n \r\n");
  int asked = 0;
  for (const auto& l : m.line_console.Lines()) asked += l == "Make output device ready, then";
  EXPECT_EQ(asked, 2);
}

// The alignment pattern comes out as a print job of its own, before the
// labels' job.
TEST(KxLabel, AlignmentPatternIsAJobOfItsOwn) {
  HeadlessMachine m;
  m.WriteFile("A:ONE.LST", Lines({"A", "", "B", "", ""}));
  EXPECT_EQ(m.RunLines(KxLabel, "A\nONE.LST\n1\n1\n7\n1\n1\na\nL\n"), 0);
  EXPECT_EQ(m.printer.jobs(), (std::vector<std::string>{"X     \r\n", "A\r\n \r\nB\r\n \r\n"}));
}

// "Q" at the retry question ends the run: the job is dropped (what a line
// printer printed stays printed), and no more questions are asked. Without
// it a printer that stays off, or a full disk, keeps asking for ever.
TEST(KxLabel, QAtTheRetryStopsPrinting) {
  struct Case {
    const char* what;
    bool writes_fail;
    const char* input;
    int questions;
  };
  for (const Case& c : {Case{"a line refused", true, "A\nONE.LST\n1\n1\n7\n1\n1\nL\n\nq\n", 2},
                        Case{"the end of the job refused", false, "A\nONE.LST\n1\n1\n7\n1\n1\nL\n\n Q \n", 2},
                        Case{"the alignment pattern refused", true, "A\nONE.LST\n1\n1\n7\n1\n1\nA\nQ\n", 1}}) {
    HeadlessMachine m;
    m.WriteFile("A:ONE.LST", Lines({"A", "", "B", "", ""}));
    m.printer.set_failing(c.writes_fail);
    m.printer.set_failing_finish(true);
    EXPECT_EQ(m.RunLines(KxLabel, c.input), 1) << c.what;
    const std::vector<std::string> screen = m.line_console.Lines();
    int asked = 0;
    for (const auto& l : screen) asked += l == "Type 'Q' to stop printing, or";
    EXPECT_EQ(asked, c.questions) << c.what;
    EXPECT_TRUE(Has(screen, "Printing stopped.")) << c.what;
    EXPECT_EQ(m.printer.abandoned(), 1) << c.what;
    EXPECT_TRUE(m.printer.jobs().empty()) << c.what;
  }
}

}  // namespace
}  // namespace kx
