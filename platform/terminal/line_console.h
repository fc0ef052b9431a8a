// The console of the three programs that read plain typed lines (the
// import, repair and label programs): text is written line after line and
// stays in the terminal when the program ends (no full-screen mode), answers
// are typed lines echoed as typed, and the access code is read key by key
// without echo. Input may come from a keyboard or from a pipe alike.
//
// Text is code page 437 as everywhere in the system. The real console is
// terminal_line_console.h, the console of tests headless_line_console.h.
#ifndef KX_PLATFORM_TERMINAL_LINE_CONSOLE_H_
#define KX_PLATFORM_TERMINAL_LINE_CONSOLE_H_

#include <string>
#include <string_view>

namespace kx {

class LineConsole {
 public:
  virtual ~LineConsole() = default;

  // Writes text as it stands: "\n" ends a line, character 7 beeps, 8 moves
  // back one column.
  virtual void Write(std::string_view text) = 0;
  void WriteLine(std::string_view text) {
    Write(text);
    Write("\n");
  }
  void Beep() { Write("\a"); }

  // One typed line, without its line end (a CR before the LF is dropped).
  // False at the end of the input (the keyboard closed, the pipe ended).
  virtual bool ReadLine(std::string* line) = 0;
  // One key, not echoed (Enter is 13); -1 at the end of the input.
  virtual int ReadKeyNoEcho() = 0;
  // Between on and off, nothing typed is echoed at all, not even between
  // two keys or after the program was stopped (Ctrl-Z) and continued: the
  // entry of an access code.
  virtual void SetSecretEntry(bool on) = 0;
  // True when a key has been pressed at the keyboard and not read yet;
  // input from a pipe or a file is never a waiting key.
  virtual bool KeyWaiting() = 0;
  // The waiting key (27 for Escape); call only after KeyWaiting said true.
  virtual int ReadWaitingKey() = 0;
  // True when the answers are typed at a terminal, not read from a pipe or a
  // file: only then is a question asked that scripts never answered before.
  virtual bool InputIsTerminal() const = 0;

  virtual void ClearScreen() = 0;
  // Long lines are cut at the right edge (off) or wrapped (on, the default).
  virtual void SetLineWrap(bool on) = 0;
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_LINE_CONSOLE_H_
