/*
 * The cell at row 1, column 1 carries the current colours: SetColours stamps it, and ClearScreen
 * reads it back as its fill.
 */
#include "common/shell/screen.h"

namespace kx {

void ClearScreen(Console& console) { console.Fill(console.CellAt(1, 1).attr); }

void SetColours(Console& console, int fg, int bg) {
  uint8_t attr = NormalAttr(fg, bg);
  console.set_attr(attr);
  console.SetBorder(bg);
  console.PutCell(1, 1, ' ', attr);
}

void WriteAt(Console& console, int row, int col, std::string_view text) {
  console.Locate(row, col);
  console.Write(text);
}

}  // namespace kx
