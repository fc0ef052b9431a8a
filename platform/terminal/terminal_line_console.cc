#include "platform/terminal/terminal_line_console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/text/cp437.h"
#include "platform/run_cleanup.h"
#include "platform/text/text_charset.h"
#include "platform/text/utf8.h"

namespace kx {

namespace {

// Set while line wrapping is off on the terminal, so that a signal that
// ends or stops the program turns it back on.
std::atomic<bool> g_wrap_off{false};

void WriteRaw(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed terminal: nothing more can be shown
    }
    done += static_cast<size_t>(n);
  }
}

constexpr char kWrapOn[] = "\x1b[?7h";
constexpr char kWrapOff[] = "\x1b[?7l";

// The terminal's modes during a secret entry, kept where the signal
// handlers can reach them (they may only call async-signal-safe functions).
struct SecretModes {
  volatile sig_atomic_t active = 0;
  termios user{};   // as the terminal was: given back on a stop or the end
  termios quiet{};  // no echo, no line editing
};
SecretModes g_secret;

void WriteSignalSafe(const char* bytes, size_t n) { (void)!::write(STDOUT_FILENO, bytes, n); }

// Gives the terminal back as the user had it, before the program ends or
// stops.
void GiveTerminalBack() {
  if (g_wrap_off.load()) WriteSignalSafe(kWrapOn, sizeof kWrapOn - 1);
  if (g_secret.active) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_secret.user);
}

// The run ends (see run_cleanup.h): the terminal as the user had it.
void GiveTerminalBackAtEnd() {
  GiveTerminalBack();
  g_wrap_off.store(false);
}

// Continued (after any stop, also one the program could not catch): the
// shell has set the terminal up for itself, so the program's own modes are
// set again.
void TakeTerminalAgain() {
  if (g_secret.active) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_secret.quiet);
  if (g_wrap_off.load()) WriteSignalSafe(kWrapOff, sizeof kWrapOff - 1);
}

// Turns the terminal's echo and line editing off for the life of a scope.
class RawMode {
 public:
  RawMode() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

 private:
  termios saved_{};
  bool active_ = false;
};

bool TerminalHungUp(int read_errno) {
  if (read_errno == EIO) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool InputReady(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN);
}

}  // namespace

TerminalLineConsole::TerminalLineConsole()
    : in_tty_(::isatty(STDIN_FILENO) == 1), out_tty_(::isatty(STDOUT_FILENO) == 1) {
  if (out_tty_ || in_tty_) {
    SetTerminalRestore(GiveTerminalBackAtEnd);
    SetTerminalStop(GiveTerminalBack, TakeTerminalAgain);
  }
}

TerminalLineConsole::~TerminalLineConsole() {
  SetSecretEntry(false);
  SetLineWrap(true);
  if (out_tty_ || in_tty_) {
    SetTerminalRestore(nullptr);
    SetTerminalStop(nullptr, nullptr);
  }
}

void TerminalLineConsole::SetSecretEntry(bool on) {
  if (!in_tty_) return;
  if (on && !g_secret.active) {
    if (::tcgetattr(STDIN_FILENO, &g_secret.user) != 0) return;
    g_secret.quiet = g_secret.user;
    g_secret.quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    g_secret.quiet.c_cc[VMIN] = 1;
    g_secret.quiet.c_cc[VTIME] = 0;
    // Active before the modes change, so that a stop in between still
    // gives the terminal back.
    g_secret.active = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_secret.quiet);
  } else if (!on && g_secret.active) {
    g_secret.active = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_secret.user);
  }
}

void TerminalLineConsole::Write(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (unsigned char b : text) {
    if (b == '\n' || b == '\r' || b == 7 || b == 8) {
      out.push_back(static_cast<char>(b));
    } else if (b >= 32 && b < 127) {
      out.push_back(static_cast<char>(b));
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  WriteRaw(STDOUT_FILENO, out);
}

int TerminalLineConsole::ReadByte() {
  unsigned char b;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &b, 1);
    if (n == 1) return b;
    if (n < 0 && errno == EINTR) continue;
    // A terminal that hung up (its window closed) reads as an ending input
    // too; unlike Ctrl-D it is a stop, as its hang-up signal would be.
    if (in_tty_ && TerminalHungUp(n < 0 ? errno : 0)) EndRunTerminalGone();
    return -1;
  }
}

int TerminalLineConsole::ReadCharacter() {
  Utf8Decoder utf8;
  for (;;) {
    const int b = pushed_back_ >= 0 ? pushed_back_ : ReadByte();
    pushed_back_ = -1;
    if (b < 0) return -1;
    const bool held = utf8.pending();
    switch (utf8.Feed(static_cast<uint8_t>(b))) {
      case Utf8Decoder::Step::kPartial:
        continue;
      case Utf8Decoder::Step::kCharacter: {
        if (b < 0x80) return b;
        const int cp = UnicodeToCp437(utf8.code_point());
        if (cp >= 0) return cp;
        break;
      }
      case Utf8Decoder::Step::kBroken:
        // A broken sequence: the byte that cut it short (a line end, say)
        // is a character of its own.
        if (held) pushed_back_ = b;
        break;
    }
    // A character the code page lacks, or broken UTF-8 (an overlong form
    // too), is refused, as the full-screen programs refuse it: the bell,
    // and the typing goes on without it.
    WriteRaw(STDOUT_FILENO, "\a");
  }
}

bool TerminalLineConsole::ReadLine(std::string* line) {
  line->clear();
  bool any = false;
  for (;;) {
    int c = ReadCharacter();
    if (c < 0) return any;
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

int TerminalLineConsole::ReadKeyNoEcho() {
  int c;
  if (!waiting_.empty()) {
    c = waiting_.front();
    waiting_.pop_front();
  } else if (in_tty_ && !g_secret.active) {
    RawMode raw;
    c = ReadCharacter();
  } else {
    c = ReadCharacter();
  }
  if (c == '\n' || c == '\r') return 13;
  return c;
}

bool TerminalLineConsole::KeyWaiting() {
  if (!waiting_.empty()) return true;
  if (!in_tty_) return false;
  RawMode raw;
  if (!InputReady(0)) return false;
  int c = ReadByte();
  if (c < 0) return false;
  if (c == 27 && InputReady(30)) {
    // An escape sequence (an arrow or function key), not the Escape key:
    // its bytes are read and dropped.
    while (InputReady(5)) ReadByte();
    c = 0;
  }
  waiting_.push_back(c);
  return true;
}

int TerminalLineConsole::ReadWaitingKey() {
  if (waiting_.empty()) return -1;
  int c = waiting_.front();
  waiting_.pop_front();
  return c;
}

void TerminalLineConsole::ClearScreen() {
  if (out_tty_) WriteRaw(STDOUT_FILENO, "\x1b[H\x1b[2J");
}

void TerminalLineConsole::SetLineWrap(bool on) {
  if (!out_tty_) return;
  if (on && g_wrap_off.exchange(false)) WriteRaw(STDOUT_FILENO, kWrapOn);
  if (!on && !g_wrap_off.exchange(true)) WriteRaw(STDOUT_FILENO, kWrapOff);
}

}  // namespace kx
