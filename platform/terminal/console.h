// The text screen and keyboard that every program talks to.
//
// The screen is 25 rows of 80 or 40 cells; each cell holds a code page 437
// character and a PC attribute (background * 16 + foreground). Rows and
// columns are 1-based. The cell grid lives here so that the real terminal and
// the headless test console behave the same; a backend only supplies the
// keyboard, the beep and the drawing of changed cells.
//
// Keys arrive one code at a time: an ordinary key is its code page 437 code,
// an extended key is 0 followed by its PC scan code on the next read.
#ifndef KX_PLATFORM_TERMINAL_CONSOLE_H_
#define KX_PLATFORM_TERMINAL_CONSOLE_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

constexpr int kScreenRows = 25;
constexpr int kMaxColumns = 80;

// Scan codes of the extended keys the programs look at.
namespace scan {
constexpr int kF1 = 59;    // F1..F10 are 59..68
constexpr int kF10 = 68;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kAlt1 = 120;  // Alt+1..Alt+9 are 120..128, Alt+0 is 129
constexpr int kAlt0 = 129;
}  // namespace scan

constexpr int kKeyEscape = 27;
constexpr int kKeyEnter = 13;
constexpr int kKeyBackspace = 8;
constexpr int kKeyQuickLabel = 255;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

class Console {
 public:
  Console();
  virtual ~Console() = default;

  // Screen width 80 or 40. Changing it clears the screen in attribute 7.
  int width() const { return width_; }
  void SetMode(int width);

  void Locate(int row, int col);
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }

  // The attribute used by Write.
  void set_attr(uint8_t attr) { attr_ = attr; }
  uint8_t attr() const { return attr_; }

  Cell CellAt(int row, int col) const;
  void PutCell(int row, int col, uint8_t ch, uint8_t attr);

  // Writes text at the cursor in the current attribute, moving the cursor.
  // Character 7 beeps, 8 moves one cell left without erasing, 13 returns to
  // column 1 and 10 goes down a row; writing past the last cell of row 25
  // scrolls the screen up.
  void Write(std::string_view text);
  // Starts a new line: column 1 of the next row, scrolling at the bottom.
  void NewLine();
  void Fill(uint8_t attr);  // every cell blank in attr, cursor to 1,1
  void ScrollUp();

  void SetBorder(int colour) { border_ = colour; }
  int border() const { return border_; }

  void Beep();
  int beeps() const { return beeps_; }

  // Keyboard. ReadKey blocks until a key code is available.
  virtual int ReadKey() = 0;
  virtual bool KeyWaiting() = 0;

  // Makes the screen visible as it stands (the real terminal draws the cells
  // that changed). ReadKey calls it before it waits.
  virtual void Show() {}

  // Shows the screen if it has not been shown for kShowInterval. Write,
  // PutCell and Fill call it, and a backend's KeyWaiting, so that what a
  // program writes while it works (a status line, a counter) reaches the
  // terminal though no key is read, while a loop that writes or looks for
  // a key at every step redraws at most twenty times a second. The first
  // change after the screen was shown starts the interval.
  void ShowIfDue();
  static constexpr std::chrono::milliseconds kShowInterval{50};

 protected:
  // The screen is up to date as of now: it was just drawn, or the program
  // waited for a key and changed nothing meanwhile.
  void MarkShown() { shown_at_ = Now(); }
  // A monotonic clock; a test console may run its own.
  virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }

  virtual void SoundBeep() {}
  const std::array<std::array<Cell, kMaxColumns>, kScreenRows>& cells() const {
    return cells_;
  }

 private:
  int width_ = 80;
  int row_ = 1;
  int col_ = 1;
  uint8_t attr_ = 7;
  int border_ = 0;
  int beeps_ = 0;
  std::optional<std::chrono::steady_clock::time_point> shown_at_;  // none: not yet
  std::array<std::array<Cell, kMaxColumns>, kScreenRows> cells_;
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_CONSOLE_H_
