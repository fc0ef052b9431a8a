// How a PC screen attribute (background * 16 + foreground, 16 colours each)
// is shown on a terminal with 16 colours, with 8, or with none.
#ifndef KX_PLATFORM_TERMINAL_PC_COLOURS_H_
#define KX_PLATFORM_TERMINAL_PC_COLOURS_H_

#include <cstdint>

namespace kx {

// Colours are the terminal's numbers: 0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white, 8..15 their bright forms; -1 where the
// terminal has no colour.
struct TerminalColours {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const TerminalColours&) const = default;
};

// `colours` is the number of colours the terminal has (0 for none). Bit 7
// of the attribute is taken as a bright background, which only a terminal of
// 16 colours can show; with 8 the bright foreground becomes bold, and
// without colour a non-black background is shown reversed.
TerminalColours MapAttribute(uint8_t attr, int colours);

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_PC_COLOURS_H_
