// The console used by tests: keys come from a script, the screen stays in
// memory and can be read back row by row.
//
// Script notation: plain characters stand for themselves; braces name the
// other keys: {ENTER} {ESC} {BS} {LEFT} {RIGHT} {F1}..{F12} {ALT0}..{ALT9}
// {#nnn} (the code nnn) and {WAIT}. Keys after {WAIT} are not "waiting" for
// KeyWaiting() until the program has asked for every key before it, so a
// test can tell apart keys typed during a long search from keys typed at the
// next question. {F12} is the quick-label key and delivers code 255.
#ifndef KX_PLATFORM_TERMINAL_HEADLESS_CONSOLE_H_
#define KX_PLATFORM_TERMINAL_HEADLESS_CONSOLE_H_

#include <deque>
#include <stdexcept>
#include <string>

#include "platform/terminal/console.h"

namespace kx {

// Thrown by ReadKey when the script has no key left: a test's way to stop a
// program that would otherwise wait for ever.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("no more scripted keys") {}
};

// Turns the script notation into key codes; -1 stands for {WAIT}.
std::deque<int> ParseKeyScript(std::string_view script);

class HeadlessConsole : public Console {
 public:
  void Type(std::string_view script);
  size_t keys_left() const;

  int ReadKey() override;
  bool KeyWaiting() override;

  // Row r (1-based) as text, width() characters, trailing blanks kept.
  std::string Row(int r) const;
  // Row r with trailing blanks removed.
  std::string RowText(int r) const;
  // All rows joined with newlines, trailing blanks removed: for failure output.
  std::string Dump() const;

 private:
  std::deque<int> keys_;
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_HEADLESS_CONSOLE_H_
