#include "common/database/end_markers.h"

#include <gtest/gtest.h>

#include <string>

#include "common/database/field_layout.h"

namespace kx {
namespace {

// Databases in users' hands hold each of these forms: the bytes of every
// writer's marker must never change, including where the record or entry is
// shorter than the marker's own characters.
TEST(EndMarkers, EveryFormKeepsItsBytes) {
  const Layout one = MakeLayout({{"N", 1}});              // L 1, R 2, E 6
  const Layout two = MakeLayout({{"NAME", 4}, {"C", 2}});  // L 6, R 7, E 8
  struct Case {
    const char* what;
    std::string made, bytes;
  } cases[] = {
      {"data end", DataEndMarker(two), "\\      "},
      {"data end, one character", DataEndMarker(one), "\\ "},
      {"index end", IndexEndMarker(two), "\\\\\\\\\\\\\\\\"},
      {"new index", NewIndex(), std::string(255, '\\')},
      {"merge end", MergeEndMarker(7), "\\^     "},
      {"merge end, cut", MergeEndMarker(1), "\\"},
      {"repair end", RepairEndMarker(7), "\\\\^    "},
      {"repair end, cut", RepairEndMarker(2), "\\\\"},
      {"sort index end", SortIndexEndMarker(8), "\\\\\\     "},
      {"sort index end, cut", SortIndexEndMarker(2), "\\\\"},
      {"import index end", ImportIndexEndMarker(6), "\\     "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made, c.bytes) << c.what;
  EXPECT_EQ(kCloneEndLineBytes, 257u);
}

TEST(EndMarkers, EveryFormEndsTheDataForAReader) {
  for (const std::string& marker : {MergeEndMarker(7), RepairEndMarker(7), SortIndexEndMarker(8),
                                    ImportIndexEndMarker(6), NewIndex(), std::string(kRepairEndPrefix)}) {
    EXPECT_TRUE(BeginsEndMarker(marker)) << marker;
    EXPECT_TRUE(IsIndexEnd(marker)) << marker;
  }
  EXPECT_FALSE(BeginsEndMarker(""));
  EXPECT_FALSE(BeginsEndMarker("/////\r"));
}

}  // namespace
}  // namespace kx
