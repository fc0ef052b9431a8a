#include "platform/terminal/pc_colours.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(PcColoursTest, MapAttribute) {
  struct Case {
    uint8_t attr;
    int colours;
    TerminalColours want;
  };
  const Case cases[] = {
      // 16 colours: every PC colour has its own, blue and red swapped over.
      {0x07, 256, {7, 0, false, false}},
      {0x1F, 256, {15, 4, false, false}},
      {0x4E, 16, {11, 1, false, false}},
      {0x30, 16, {0, 6, false, false}},
      {0x5A, 16, {10, 5, false, false}},
      {0x08, 16, {8, 0, false, false}},
      {0xF0, 16, {0, 15, false, false}},
      {0x9C, 16, {9, 12, false, false}},
      // 8 colours: bright foreground is bold, bright background is lost.
      {0x1F, 8, {7, 4, true, false}},
      {0x9C, 8, {1, 4, true, false}},
      {0x70, 8, {0, 7, false, false}},
      // No colour.
      {0x07, 0, {-1, -1, false, false}},
      {0x70, 0, {-1, -1, false, true}},
      {0x1F, 0, {-1, -1, true, true}},
      {0x80, 0, {-1, -1, false, false}},
  };
  for (const Case& c : cases) {
    TerminalColours got = MapAttribute(c.attr, c.colours);
    EXPECT_EQ(got, c.want) << "attr " << static_cast<int>(c.attr) << " with " << c.colours << " colours: got "
                           << got.foreground << "/" << got.background << " bold " << got.bold << " reverse "
                           << got.reverse;
  }
}

}  // namespace
}  // namespace kx
