#include "platform/terminal/pc_colours.h"

namespace kx {

namespace {

// The PC numbers its colours blue-first (1 blue, 4 red), the terminal
// red-first.
constexpr int kPcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalColours MapAttribute(uint8_t attr, int colours) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x0F;
  TerminalColours out;
  if (colours < 8) {
    out.bold = (fg & 8) != 0;
    out.reverse = (bg & 7) != 0;
    return out;
  }
  out.foreground = kPcToTerminal[fg & 7];
  out.background = kPcToTerminal[bg & 7];
  if (colours >= 16) {
    if (fg & 8) out.foreground += 8;
    if (bg & 8) out.background += 8;
  } else {
    out.bold = (fg & 8) != 0;
  }
  return out;
}

}  // namespace kx
