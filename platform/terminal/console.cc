#include "platform/terminal/console.h"

namespace kx {

Console::Console() {
  for (auto& row : cells_) row.fill(Cell{' ', 7});
}

void Console::SetMode(int width) {
  width_ = (width == 40) ? 40 : 80;
  Fill(7);
}

void Console::Locate(int row, int col) {
  // Positions past the right edge wrap onto the next row, past the bottom
  // they wrap to the top again; the programs normally stay within the screen.
  while (col > kMaxColumns) {
    col -= 79;
    ++row;
  }
  while (row > kScreenRows) row -= 24;
  if (row < 1) row = 1;
  if (col < 1) col = 1;
  row_ = row;
  col_ = col;
}

Cell Console::CellAt(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kMaxColumns) return Cell{};
  return cells_[row - 1][col - 1];
}

void Console::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kMaxColumns) return;
  cells_[row - 1][col - 1] = Cell{ch, attr};
  ShowIfDue();
}

void Console::NewLine() {
  col_ = 1;
  if (row_ == kScreenRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Console::Write(std::string_view text) {
  for (unsigned char c : text) {
    switch (c) {
      case 7:
        Beep();
        continue;
      case 8:
        if (col_ > 1) --col_;
        continue;
      case 13:
        col_ = 1;
        continue;
      case 10:
        if (row_ == kScreenRows) ScrollUp(); else ++row_;
        continue;
      default:
        break;
    }
    if (col_ > width_) NewLine();
    cells_[row_ - 1][col_ - 1] = Cell{c, attr_};
    ++col_;
  }
  // A full last column leaves the cursor just past the edge; the next
  // character wraps. Keep the visible cursor on the screen meanwhile.
  ShowIfDue();
}

void Console::Fill(uint8_t attr) {
  for (auto& row : cells_) row.fill(Cell{' ', attr});
  row_ = 1;
  col_ = 1;
  ShowIfDue();
}

void Console::ScrollUp() {
  uint8_t blank_attr = cells_[kScreenRows - 1][0].attr;
  for (int r = 0; r + 1 < kScreenRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kScreenRows - 1].fill(Cell{' ', blank_attr});
}

void Console::ShowIfDue() {
  const auto now = Now();
  if (!shown_at_) {
    shown_at_ = now;
    return;
  }
  if (now - *shown_at_ < kShowInterval) return;
  shown_at_ = now;
  Show();
}

void Console::Beep() {
  ++beeps_;
  SoundBeep();
}

}  // namespace kx
