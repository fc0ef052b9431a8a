// Labels on their road: written by the report program to a list file, then
// printed three across by the label printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/kx_label.h"
#include "print/kx_print.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

constexpr int kWidth = 35;  // columns 1 and 36

std::string Cell(const std::string& text) { return FitToLength(text, kWidth); }
// The last label of a row keeps no trailing blanks, but one character.
std::string LastCell(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? " " : text.substr(0, end + 1);
}
std::string Row(const std::string& a, const std::string& b, const std::string& c) {
  return Cell(a) + Cell(b) + LastCell(c) + "\r\n";
}

TEST(LabelRoad, ListFileOfTheReportProgramPrintsThreeAcross) {
  HeadlessMachine m;
  const std::vector<FieldDef> fields = {{"NAME", 12}, {"ADDR", 10}, {"CITY", 10}};
  OpenSampleDatabase(m, "A:PEOPLE", fields,
                     {{"JOHN SMITH", "1 ELM ST", "BOSTON"},
                      {"ANN  LEE", "", "DALLAS"},
                      {"BOB KING", "9 OAK AVE", "RENO"},
                      {"CY YU", "2 MAIN", "ERIE"}});
  // NAME / ADDR / CITY / /: labels of 5 lines.
  m.WriteFile("A:MAIL.RPT", ":MAIL\r\n 1\r\n0\r\n 2\r\n0\r\n 3\r\n0\r\n0\r\n");
  const RunResult r =
      m.Run(RunKxPrint, "MAIL{ENTER}L{ENTER}D{ENTER}L{ENTER}B{ENTER}MAIL{ENTER}A{ENTER}{WAIT}Q{ENTER}");
  ASSERT_FALSE(r.keys_ran_out) << m.console.Dump();

  // Drive, file, 3 across, columns 1 and 36, from label 1, one copy; the
  // label height is found from the file, so it is not asked.
  EXPECT_EQ(m.RunLines(KxLabel, "B\nMAIL.LST\n3\n1\n36\n1\n1\nL\n"), 0);
  for (const std::string& line : m.line_console.Lines()) {
    EXPECT_EQ(line.find("to the top of the next label?"), std::string::npos) << line;
  }
  // The empty line after the last label makes no extra row.
  EXPECT_EQ(m.printer.output(), Row("JOHN SMITH ", "ANN LEE ", "BOB KING ") +
                                    Row("1 ELM ST ", "DALLAS ", "9 OAK AVE ") +
                                    Row("BOSTON ", "", "RENO ") +
                                    Row("", "", "") + Row("", "", "") +
                                    Row("CY YU ", "", "") + Row("2 MAIN ", "", "") + Row("ERIE ", "", "") +
                                    Row("", "", "") + Row("", "", ""));
}

}  // namespace
}  // namespace kx
