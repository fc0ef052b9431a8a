// The console of a real run, on ncursesw: code page 437 cells are drawn as
// their Unicode glyphs in the terminal's colours, typed keys are decoded into
// PC key codes. The terminal is restored when the console is destroyed, at
// exit, on a fatal signal and before another program is started.
#ifndef KX_PLATFORM_TERMINAL_TERMINAL_CONSOLE_H_
#define KX_PLATFORM_TERMINAL_TERMINAL_CONSOLE_H_

#include <deque>
#include <memory>

#include "platform/terminal/console.h"

namespace kx {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;

  int ReadKey() override;
  bool KeyWaiting() override;
  void Show() override;

  // Gives the terminal back (end of the program or before a hand-over).
  void Restore();

 protected:
  void SoundBeep() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_TERMINAL_CONSOLE_H_
