#include "sort/sort_field.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(ParseSortFieldAnswer, Forms) {
  struct Case {
    const char* answer;
    bool substring, valid;
    const char* name;
    int offset, width;  // checked for valid substring forms only
  } cases[] = {
      {"NAME", false, true, "NAME", 0, 0},
      {"NA", false, true, "NA", 0, 0},
      {",NAME", false, true, ",NAME", 0, 0},       // a leading comma: a name as it stands
      {"NAME,3,2", true, true, "NAME", 2, 2},
      {"NAME, 3 , 2", true, true, "NAME", 2, 2},   // blanks before a number are skipped
      {"NAME,2.5,1.5", true, true, "NAME", 2, 2},  // rounded, halves away from zero
      {"NAME,1,65", true, true, "NAME", 0, 65},
      {"NAME,66,1", true, true, "NAME", 65, 1},
      {"NAME,3,2,9", true, true, "NAME", 2, 2},
      {"NAME,0,2", true, false, "NAME", 0, 0},     // offset -1
      {"NAME,3,0", true, false, "NAME", 0, 0},
      {"NAME,68,2", true, false, "NAME", 0, 0},    // offset 67
      {"NAME,3,66", true, false, "NAME", 0, 0},
      {"NAME,3", true, false, "NAME", 0, 0},       // no second comma
      {"NAME,x,2", true, false, "NAME", 0, 0},     // no digits: 0
      {"NAME,99999999999,2", true, false, "NAME", 0, 0},
  };
  for (const Case& c : cases) {
    SortFieldAnswer a = ParseSortFieldAnswer(c.answer);
    EXPECT_EQ(a.substring, c.substring) << c.answer;
    EXPECT_EQ(a.valid, c.valid) << c.answer;
    EXPECT_EQ(a.name, c.name) << c.answer;
    if (c.substring && c.valid) {
      EXPECT_EQ(a.offset, c.offset) << c.answer;
      EXPECT_EQ(a.width, c.width) << c.answer;
    }
  }
}

TEST(MakeSortField, PositionsAndWidths) {
  Layout layout = MakeLayout({{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 6}});
  SortFieldAnswer whole;
  EXPECT_EQ(MakeSortField(layout, 1, whole, true), (SortField{11, 8, true}));
  EXPECT_EQ(MakeSortField(layout, 2, whole, false), (SortField{19, -6, false}));
  // NAME,3,2: characters 3 and 4 of NAME.
  EXPECT_EQ(MakeSortField(layout, 0, ParseSortFieldAnswer("NAME,3,2"), true), (SortField{3, 2, true}));
  // A substring of a numeric field is read as a number: still a 6-byte part.
  SortField f = MakeSortField(layout, 2, ParseSortFieldAnswer("AMOUNT#,2,3"), true);
  EXPECT_EQ(f, (SortField{20, -3, true}));
  EXPECT_EQ(KeyLength({f}), 8);
}

}  // namespace
}  // namespace kx
