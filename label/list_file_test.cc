/*
 * Checks how a list file is split into lines and how the label pitch is found from it. Both tests
 * build their files as strings in memory, so no drive is needed.
 */
#include "label/list_file.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(ListFile, LinesEndWithCrLfOrLfAndAreCutAt255) {
  ListFile f("A\r\n\r\nB\n" + std::string(300, 'x') + "\r\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (f.NextLine(&line)) lines.push_back(line);
  // The last line has no line end, yet it counts, and nothing empty follows it.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "A");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "B");
  // The 45 characters past the limit are dropped; the next line read is "last".
  EXPECT_EQ(lines[3], std::string(255, 'x'));
  EXPECT_EQ(lines[4], "last");
  EXPECT_TRUE(f.AtEnd());
  f.Rewind();
  ASSERT_TRUE(f.NextLine(&line));
  EXPECT_EQ(line, "A");
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// The last three cases stand on both sides of the limits. With 41 text lines the blank has index
// 41 and X index 42, the largest pitch allowed. One more blank moves X to 43, and a text line at
// index 42 already ends the search, so both give 0.
TEST(ListFile, LabelPitchFromTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    int pitch;
  } cases[] = {
      {"3 text lines and 3 empty lines per label",
       Lines({"JOHN SMITH ", "1 MAIN ST ", "BOSTON ", "", "", "", "MARY JONES ", "2 ELM ST ", "DALLAS ", "", "", "",
              ""}),
       6},
      {"blank lines of blanks count as empty", Lines({"A", "B", "   ", " ", "C", "D", "", ""}), 4},
      {"a single label followed only by empty lines", Lines({"A", "B", "", "", ""}), 0},
      {"no blank line at all", Lines({"A", "B", "C"}), 0},
      {"an empty file", "", 0},
      {"a first label of 42 text lines is too tall", Lines(std::vector<std::string>(43, "T")) + "\r\nX\r\n", 0},
      {"41 text lines and one blank line fit", Lines(std::vector<std::string>(41, "T")) + "\r\nX\r\n", 42},
      {"43 lines from top to top do not fit", Lines(std::vector<std::string>(41, "T")) + "\r\n\r\nX\r\n", 0},
  };
  for (const Case& c : cases) {
    ListFile f(c.bytes);
    // The pitch is counted from the start of the file, so each case needs a fresh ListFile.
    EXPECT_EQ(FindLabelPitch(f), c.pitch) << c.what;
  }
}

}  // namespace
}  // namespace kx
