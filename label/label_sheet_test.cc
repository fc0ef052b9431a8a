#include "label/label_sheet.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Labels of two lines: "NAMEn" and "CITYn", then one empty line (pitch 3),
// and the one empty line that ends a list file.
std::string ThreeLineLabels(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    lines.push_back("NAME" + std::to_string(i));
    lines.push_back("CITY" + std::to_string(i));
    lines.push_back("");
  }
  lines.push_back("");
  return Lines(lines);
}

struct Printed {
  std::vector<std::string> lines;
  int escape_at_check = 0;  // 0: never
  int checks = 0;
  SheetOutput Output() {
    return SheetOutput{[this] { return ++checks == escape_at_check; },
                       [this](const std::string& line) { lines.push_back(line); }};
  }
};

TEST(LabelSheet, AlignmentPattern) {
  SheetLayout three{.pitch = 6, .across = 3, .first_column = 1, .second_column = 36};
  std::string block = std::string(30, 'X') + "     ";
  EXPECT_EQ(AlignmentPattern(three), block + block + block);
  SheetLayout indented{.pitch = 6, .across = 1, .first_column = 4, .second_column = 10};
  EXPECT_EQ(AlignmentPattern(indented), "   X     ");
}

TEST(LabelSheet, ThreeAcrossCutAndFilledToTheWidth) {
  ListFile f(Lines({"A LONG NAME THAT RUNS ON", "X", "", "SHORT", "Y", "", "LAST", "Z", "", ""}));
  SheetLayout layout{.pitch = 3, .across = 3, .first_column = 2, .second_column = 12};  // width 10
  Printed p;
  EXPECT_TRUE(PrintLabelCopy(f, layout, 1, p.Output()));
  EXPECT_EQ(p.lines, (std::vector<std::string>{
                         " A LONG NAMSHORT     LAST",
                         " X         Y         Z",
                         "                     " + std::string(1, ' '),
                     }));
}

// The empty line that ends every list file is no label: seven labels three
// across print three rows, not a fourth row of blanks.
TEST(LabelSheet, TheEndingEmptyLineWastesNoRow) {
  for (int count : {6, 7}) {
    ListFile f(ThreeLineLabels(count));
    SheetLayout layout{.pitch = 3, .across = 3, .first_column = 1, .second_column = 11};
    Printed p;
    PrintLabelCopy(f, layout, 1, p.Output());
    EXPECT_EQ(p.lines.size(), static_cast<size_t>(count == 6 ? 6 : 9)) << count << " labels";
  }
}

TEST(LabelSheet, StartLabelLeavesEarlierPositionsBlankAndSkipsWholeRows) {
  ListFile f(ThreeLineLabels(6));
  SheetLayout layout{.pitch = 3, .across = 3, .first_column = 1, .second_column = 9};  // width 8
  Printed p;
  PrintLabelCopy(f, layout, 5, p.Output());
  EXPECT_EQ(p.lines, (std::vector<std::string>{
                         "        NAME5   NAME6",
                         "        CITY5   CITY6",
                         "                " + std::string(1, ' '),
                     }));
}

TEST(LabelSheet, BackspacesAreMadeGoodWithTwoBlanks) {
  ListFile f(Lines({"AB\b\bCD", "", "E", ""}));
  SheetLayout layout{.pitch = 2, .across = 2, .first_column = 1, .second_column = 9};
  Printed p;
  PrintLabelCopy(f, layout, 1, p.Output());
  ASSERT_FALSE(p.lines.empty());
  EXPECT_EQ(p.lines[0], "AB\b\bCD  " "    " "E");
}

TEST(LabelSheet, EscapeStopsTheCopyWhileReading) {
  ListFile f(ThreeLineLabels(9));
  SheetLayout layout{.pitch = 3, .across = 3, .first_column = 1, .second_column = 9};
  Printed p;
  p.escape_at_check = 20;  // reading row 1 and printing it take 18 checks
  EXPECT_FALSE(PrintLabelCopy(f, layout, 1, p.Output()));
  EXPECT_EQ(p.lines.size(), 3u);  // the first row only; the second is abandoned
}

// Escape is looked for before each line read and before each label's part of
// a printed line; a printed line it cuts short is still printed, so that the
// printer's next line starts at the margin.
TEST(LabelSheet, EscapeWhilePrintingEndsTheLineItCut) {
  struct Case {
    int escape_at_check;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, {}},
      {9, {}},
      {10, {""}},
      {14, {"NAME1   NAME2   NAME3", "CITY1   "}},
      {18, {"NAME1   NAME2   NAME3", "CITY1   CITY2   CITY3", std::string(16, ' ')}},
  };
  for (const Case& c : cases) {
    ListFile f(ThreeLineLabels(9));
    SheetLayout layout{.pitch = 3, .across = 3, .first_column = 1, .second_column = 9};
    Printed p;
    p.escape_at_check = c.escape_at_check;
    EXPECT_FALSE(PrintLabelCopy(f, layout, 1, p.Output())) << c.escape_at_check;
    EXPECT_EQ(p.lines, c.lines) << "Escape at check " << c.escape_at_check;
  }
}

}  // namespace
}  // namespace kx
