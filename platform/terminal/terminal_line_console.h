// The line programs' console of a real run: standard input and output, a
// keyboard or a pipe. Code page 437 is drawn as Unicode, and typed UTF-8
// (strict: platform/text/utf8.h) is turned back into code page 437; a typed
// character the code page lacks, or broken UTF-8, is refused with the bell.
// While it lives, the terminal's modes it sets (no echo for a secret entry,
// line wrapping off) are given back at the end of the run and around a stop
// (platform/run_cleanup.h).
#ifndef KX_PLATFORM_TERMINAL_TERMINAL_LINE_CONSOLE_H_
#define KX_PLATFORM_TERMINAL_TERMINAL_LINE_CONSOLE_H_

#include <deque>
#include <string>
#include <string_view>

#include "platform/terminal/line_console.h"

namespace kx {

// The console of a real run: standard input and output.
class TerminalLineConsole : public LineConsole {
 public:
  // While the console lives, a stop (Ctrl-Z) gives the terminal back as it
  // was (echo, line wrapping) and a continue takes it over again.
  TerminalLineConsole();
  ~TerminalLineConsole() override;  // line wrapping and echo back on

  void Write(std::string_view text) override;
  bool ReadLine(std::string* line) override;
  int ReadKeyNoEcho() override;
  void SetSecretEntry(bool on) override;
  bool KeyWaiting() override;
  int ReadWaitingKey() override;
  bool InputIsTerminal() const override { return in_tty_; }
  void ClearScreen() override;
  void SetLineWrap(bool on) override;

 private:
  int ReadByte();  // -1 at the end of the input
  int ReadCharacter();  // one UTF-8 character as code page 437
  int pushed_back_ = -1;  // a byte read past a broken sequence
  bool in_tty_ = false;
  bool out_tty_ = false;
  std::deque<int> waiting_;
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_TERMINAL_LINE_CONSOLE_H_
