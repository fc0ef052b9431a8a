// Screen services shared by the programs: clearing in the colours of the
// top-left cell, writing at a position, colours and the border.
#ifndef KX_COMMON_SHELL_SCREEN_H_
#define KX_COMMON_SHELL_SCREEN_H_

#include <string>
#include <string_view>

#include "platform/terminal/console.h"

namespace kx {

inline uint8_t NormalAttr(int fg, int bg) { return static_cast<uint8_t>((bg * 16 + fg) & 0xFF); }
inline uint8_t FieldAttr(int fg, int bg) { return static_cast<uint8_t>((fg * 16 + bg) & 0xFF); }

// Blanks the whole screen in the attribute of the cell at row 1, column 1 and
// puts the cursor there.
void ClearScreen(Console& console);
// The colours for what is written next and for the next clear; the border
// takes the background.
void SetColours(Console& console, int fg, int bg);
void WriteAt(Console& console, int row, int col, std::string_view text);

}  // namespace kx

#endif  // KX_COMMON_SHELL_SCREEN_H_
