#include "platform/terminal/terminal_console.h"

#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/pc_colours.h"
#include "platform/run_cleanup.h"

// Functions, not macros: curses' macros (clear, erase, timeout, ...) would
// clash with ordinary C++ names.
#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace kx {

namespace {

static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_BLUE == 4 && COLOR_WHITE == 7,
              "TerminalColours numbers colours as curses does");

// Long enough for the bytes of one key sequence to arrive together, short
// enough that Escape does not feel slow.
constexpr int kEscapeDelayMs = 50;

// A blocking read that fails this often in a row, with no signal behind it,
// means the terminal is gone: reading on would spin for ever.
constexpr int kMaxFailedReads = 20;

// Everything the clean-up of a run uses to give the terminal back,
// prepared beforehand: it runs in a signal handler, which may only call
// async-signal-safe functions, so it cannot use endwin.
struct SignalRestore {
  volatile sig_atomic_t active = 0;
  int out_fd = STDOUT_FILENO;
  int tty_fd = -1;
  termios saved_modes{};
  char reset[256] = {};
  size_t reset_length = 0;
};

SignalRestore g_restore;
TerminalConsole* g_live_console = nullptr;

void GiveTerminalBack() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  ssize_t written = write(g_restore.out_fd, g_restore.reset, g_restore.reset_length);
  (void)written;
  if (g_restore.tty_fd >= 0) tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.saved_modes);
}

// Appends a terminfo string to the reset sequence, without its padding
// ("$<5>"), which is for curses' output routine and not for the terminal.
void AppendCapability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  for (; *s != '\0'; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end != nullptr) {
        s = end;
        continue;
      }
    }
    if (g_restore.reset_length + 1 < sizeof g_restore.reset) g_restore.reset[g_restore.reset_length++] = *s;
  }
}

void RestoreAtExit() {
  if (g_live_console != nullptr) g_live_console->Restore();
}

}  // namespace

struct TerminalConsole::State {
  SCREEN* screen = nullptr;
  bool restored = false;
  bool unicode = true;  // the locale can write the glyphs
  int colours = 0;
  // Colour pairs are made as attributes first appear; 0 is not made yet.
  short pairs[16][16] = {};
  int next_pair = 1;

  // What the terminal shows, so that Show draws only what changed.
  std::array<std::array<Cell, kMaxColumns>, kScreenRows> shown;
  bool shown_valid = false;
  int shown_width = 0;
  bool too_small = false;

  KeyDecoder decoder;
  std::deque<int> keys;
  bool scan_due = false;  // a 0 was returned; its scan code is next
  int failed_reads = 0;

  short PairFor(const TerminalColours& colours);
  void Draw(int row, int col, Cell cell);
  void ShowEnlargeMessage(int width, int cols, int rows);
  bool Pump(bool block);
  void Append(const std::vector<int>& codes) { keys.insert(keys.end(), codes.begin(), codes.end()); }
};

short TerminalConsole::State::PairFor(const TerminalColours& c) {
  if (c.foreground < 0 || c.background < 0) return 0;
  short& pair = pairs[c.foreground][c.background];
  // Out of pairs, a cell falls back on the terminal's own colours.
  if (pair == 0 && next_pair < COLOR_PAIRS && next_pair <= SHRT_MAX &&
      init_pair(static_cast<short>(next_pair), static_cast<short>(c.foreground),
                static_cast<short>(c.background)) == OK) {
    pair = static_cast<short>(next_pair++);
  }
  return pair;
}

void TerminalConsole::State::Draw(int row, int col, Cell cell) {
  TerminalColours c = MapAttribute(cell.attr, colours);
  attr_t attrs = (c.bold ? A_BOLD : A_NORMAL) | (c.reverse ? A_REVERSE : A_NORMAL);
  wchar_t text[2] = {unicode ? static_cast<wchar_t>(Cp437ToUnicode(cell.ch))
                             : static_cast<wchar_t>(Cp437AsciiStandIn(cell.ch)),
                     L'\0'};
  cchar_t wide{};
  setcchar(&wide, text, attrs, PairFor(c), nullptr);
  // The n-form leaves the cursor alone, so the last cell of the screen
  // neither wraps nor scrolls.
  mvwadd_wchnstr(stdscr, row, col, &wide, 1);
}

void TerminalConsole::State::ShowEnlargeMessage(int width, int cols, int rows) {
  std::string message = "Please enlarge the terminal to " + std::to_string(width) + " x " +
                        std::to_string(kScreenRows) + " (now " + std::to_string(cols) + "x" +
                        std::to_string(rows) + ")";
  werase(stdscr);
  // Wraps at the right edge and stops at the bottom by itself.
  mvwaddstr(stdscr, 0, 0, message.c_str());
  wrefresh(stdscr);
  shown_valid = false;
}

// Reads what the terminal sends until a whole key (or a resize) has come;
// with `block` it waits for the first byte, otherwise it takes only what is
// there. Returns whether anything came.
bool TerminalConsole::State::Pump(bool block) {
  if (restored) return false;
  int timeout = block ? -1 : 0;
  for (;;) {
    wtimeout(stdscr, timeout);
    errno = 0;
    int c = wgetch(stdscr);
    if (c == ERR) {
      if (timeout < 0) {
        if (errno == EINTR) continue;
        if (++failed_reads >= kMaxFailedReads) {
          if (g_live_console != nullptr) g_live_console->Restore();
          EndRunTerminalGone();
        }
        continue;
      }
      // Nothing more within the delay: a held Escape is the key itself.
      if (decoder.pending()) {
        Append(decoder.Flush());
        return true;
      }
      return false;
    }
    failed_reads = 0;
    if (c == KEY_RESIZE) {
      shown_valid = false;
      if (!decoder.pending()) return true;
    } else if (c >= 0 && c <= 0xFF) {
      Append(decoder.Feed(static_cast<uint8_t>(c)));
      if (!decoder.pending()) return true;
    }
    timeout = kEscapeDelayMs;
  }
}

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
  State& s = *state_;
  // Only the character type: the rest of the locale would change how the
  // programs read and write numbers.
  std::setlocale(LC_CTYPE, "");
  s.unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  g_restore.tty_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : (isatty(STDIN_FILENO) ? STDIN_FILENO : -1);
  if (g_restore.tty_fd >= 0 && tcgetattr(g_restore.tty_fd, &g_restore.saved_modes) != 0) g_restore.tty_fd = -1;

  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen == nullptr) throw std::runtime_error("cannot open the terminal: is TERM set to a known terminal?");
  set_term(s.screen);
  raw();  // Ctrl+C, Ctrl+S and Ctrl+Z are keys, not signals or flow control
  noecho();
  nonl();
  meta(stdscr, TRUE);
  keypad(stdscr, FALSE);  // sequences are decoded by KeyDecoder
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  if (has_colors() && start_color() == OK) s.colours = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);
  curs_set(1);

  g_restore.reset_length = 0;
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  g_restore.active = 1;
  g_live_console = this;
  SetTerminalRestore(GiveTerminalBack);
  static bool exit_hook_registered = false;
  if (!exit_hook_registered) {
    std::atexit(RestoreAtExit);
    exit_hook_registered = true;
  }
}

TerminalConsole::~TerminalConsole() {
  Restore();
  if (g_live_console == this) {
    g_live_console = nullptr;
    SetTerminalRestore(nullptr);
  }
  if (state_->screen != nullptr) delscreen(state_->screen);
}

void TerminalConsole::Restore() {
  State& s = *state_;
  if (s.restored || s.screen == nullptr) return;
  s.restored = true;
  g_restore.active = 0;
  endwin();
}

void TerminalConsole::Show() {
  State& s = *state_;
  if (s.restored) {
    // Back from a hand-over that did not happen: the next refresh takes
    // the terminal again, and all of it is drawn anew.
    s.restored = false;
    s.shown_valid = false;
    g_restore.active = 1;
  }
  MarkShown();
  int rows = getmaxy(stdscr);
  int cols = getmaxx(stdscr);
  int w = width();
  s.too_small = rows < kScreenRows || cols < w;
  if (s.too_small) return s.ShowEnlargeMessage(w, cols, rows);

  if (!s.shown_valid || s.shown_width != w) {
    werase(stdscr);
    clearok(stdscr, TRUE);  // after a resize the terminal may hold anything
    s.shown_valid = false;
    s.shown_width = w;
  }
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < w; ++c) {
      const Cell& cell = cells()[r][c];
      if (s.shown_valid && s.shown[r][c] == cell) continue;
      s.Draw(r, c, cell);
      s.shown[r][c] = cell;
    }
  }
  s.shown_valid = true;
  // Past the last column (after a full row was written) the cursor stays
  // on the screen.
  wmove(stdscr, std::clamp(cursor_row(), 1, kScreenRows) - 1, std::clamp(cursor_col(), 1, w) - 1);
  wrefresh(stdscr);
}

int TerminalConsole::ReadKey() {
  State& s = *state_;
  // The scan code of an extended key follows its 0 at once, whatever else
  // happens on the screen.
  if (s.scan_due && !s.keys.empty()) {
    s.scan_due = false;
    int scan_code = s.keys.front();
    s.keys.pop_front();
    return scan_code;
  }
  s.scan_due = false;
  for (;;) {
    Show();
    while (!s.keys.empty() && s.keys.front() == kKeyBeep) {
      s.keys.pop_front();
      Beep();
    }
    if (s.too_small) {
      // Keys typed at a screen nobody can see are not taken.
      s.Pump(true);
      if (!s.keys.empty()) {
        s.keys.clear();
        Beep();
      }
      continue;
    }
    if (!s.keys.empty()) {
      int code = s.keys.front();
      s.keys.pop_front();
      s.scan_due = code == 0;
      // Nothing changed while the program waited: what it writes next in
      // answer to the key is drawn whole by the next Show, not half-done.
      MarkShown();
      return code;
    }
    s.Pump(true);
  }
}

bool TerminalConsole::KeyWaiting() {
  State& s = *state_;
  // A program that looks for a key while it works (a search) shows what it
  // wrote before the search began.
  ShowIfDue();
  for (;;) {
    while (!s.keys.empty() && s.keys.front() == kKeyBeep) {
      s.keys.pop_front();
      Beep();
    }
    if (!s.keys.empty()) return true;
    if (!s.Pump(false)) return false;
  }
}

void TerminalConsole::SoundBeep() {
  if (state_->restored) return;
  // The bell, and a flash of the screen for a terminal without sound (or
  // with it turned off), so a refused key is always noticed. Where the
  // terminal cannot flash, curses would ring the bell a second time.
  beep();
  const char* can_flash = tigetstr("flash");
  if (can_flash != nullptr && can_flash != reinterpret_cast<const char*>(-1)) flash();
}

}  // namespace kx
