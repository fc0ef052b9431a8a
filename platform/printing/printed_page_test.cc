#include "platform/printing/printed_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// Each sheet as text: one string per line that has glyphs, "line:column=char"
// for every glyph, the column counted in the pitch the glyph was printed in.
std::vector<std::string> Marks(const PrintedJob& job, const PaperGeometry& paper) {
  std::vector<std::string> sheets;
  for (const PrintedSheet& sheet : job.sheets) {
    std::string s;
    for (const PrintedGlyph& g : sheet.glyphs) {
      const double pitch = g.compressed ? kCompressedPitch : kNormalPitch;
      const double column = (g.x - paper.left) / pitch;
      if (!s.empty()) s += ' ';
      s += std::to_string(g.line) + ":" + std::to_string(static_cast<int>(column + 0.5)) + (g.compressed ? "c" : "") +
           "=" + std::string(1, static_cast<char>(g.byte));
    }
    sheets.push_back(s);
  }
  return sheets;
}

TEST(LayOutJob, MovesTheCarriageAsALinePrinterDoes) {
  struct Case {
    const char* what;
    std::string bytes;
    int page_length;
    std::vector<std::string> sheets;
  };
  const std::vector<Case> cases = {
      {"lines", "AB\r\n C\r\n", 66, {"0:0=A 0:1=B 1:1=C"}},
      {"backspace overprints", "A\bB\b\b_", 66, {"0:0=A 0:0=B 0:0=_"}},
      {"carriage return alone", "AB\rC", 66, {"0:0=A 0:1=B 0:0=C"}},
      {"form feed", "A\fB", 66, {"0:0=A", "0:0=B"}},
      {"form feed at the top of a fresh sheet ejects no blank one", "A\r\n\r\n\r\n\fB\f\fC", 3, {"0:0=A", "0:0=B", "0:0=C"}},
      {"the page length's line ends a sheet", "1\r\n2\r\n3\r\n4\r\n", 3, {"0:0=1 1:0=2 2:0=3", "0:0=4"}},
      {"a sheet of empty lines between two counts", "A\r\n\r\n\r\n\r\n\r\nB", 2, {"0:0=A", "", "1:0=B"}},
      {"empty lines at the end make no sheet", "A\r\n\r\n\r\n", 2, {"0:0=A"}},
      {"other control bytes leave no mark", std::string("A\x1B\x07\x00", 4) + "B", 66, {"0:0=A 0:1=B"}},
      {"nothing printed", "\r\n\x12", 66, {}},
  };
  const PaperGeometry paper;
  for (const Case& c : cases) {
    PaperGeometry p = paper;
    p.page_length = c.page_length;
    EXPECT_EQ(Marks(LayOutJob(c.bytes, WidthCodes{}, p, false), p), c.sheets) << c.what;
  }
}

TEST(LayOutJob, WidthCodesSwitchThePitchAndAreNotDrawn) {
  const WidthCodes codes{"\x1B\x12", "\x1B\x0F"};
  const PaperGeometry paper;
  PrintedJob job = LayOutJob("A\x1B\x0F" "BC\r\n\x1B\x12" "D\x1B\x0F", codes, paper, false);
  ASSERT_EQ(job.sheets.size(), 1u);
  const std::vector<PrintedGlyph>& g = job.sheets[0].glyphs;
  ASSERT_EQ(g.size(), 4u);
  std::string drawn;
  for (const PrintedGlyph& glyph : g) drawn += std::string(1, static_cast<char>(glyph.byte)) + (glyph.compressed ? "c" : "n");
  EXPECT_EQ(drawn, "AnBcCcDn");
  // B follows A's normal-width cell; C follows B by a compressed one.
  EXPECT_DOUBLE_EQ(g[1].x, kNormalPitch);
  EXPECT_DOUBLE_EQ(g[2].x, kNormalPitch + kCompressedPitch);
  EXPECT_DOUBLE_EQ(g[3].x, 0);
  EXPECT_EQ(g[3].line, 1);
  EXPECT_TRUE(job.compressed_at_end);
  // The next job starts in the width this one left.
  EXPECT_TRUE(LayOutJob("E", codes, paper, true).sheets[0].glyphs[0].compressed);
  // With no codes in PRT.CTL nothing switches, and the default codes are
  // then ordinary control bytes.
  EXPECT_EQ(Marks(LayOutJob("\x0F" "A", WidthCodes{"", ""}, paper, false), paper),
            std::vector<std::string>{"0:0=A"});
}

TEST(LayOutJob, PaperEdgesCutCharactersAndEndSheets) {
  // Letter is 8.5 inches wide: 85 characters in normal width, 140 compressed.
  PaperGeometry paper;
  EXPECT_EQ(LayOutJob(std::string(100, 'X'), WidthCodes{}, paper, false).sheets[0].glyphs.size(), 85u);
  EXPECT_EQ(LayOutJob(std::string(200, 'X'), WidthCodes{}, paper, true).sheets[0].glyphs.size(), 140u);
  // An offset moves the grid and the cut with it.
  paper.left = MillimetresToPoints(25.4);
  EXPECT_EQ(LayOutJob(std::string(100, 'X'), WidthCodes{}, paper, false).sheets[0].glyphs.size(), 75u);

  // 11 inches hold 66 lines; moved down by 2 inches, 54 of a 66-line page fit
  // and the 55th begins the next sheet.
  paper = PaperGeometry{};
  paper.top = 2 * kPointsPerInch;
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "L\r\n";
  PrintedJob job = LayOutJob(lines, WidthCodes{}, paper, false);
  ASSERT_EQ(job.sheets.size(), 2u);
  EXPECT_EQ(job.sheets[0].glyphs.size(), 54u);
  EXPECT_EQ(job.sheets[0].glyphs.back().line, 53);
  EXPECT_EQ(job.sheets[1].glyphs.size(), 6u);
  EXPECT_EQ(job.sheets[1].glyphs.front().line, 0);
}

}  // namespace
}  // namespace kx
