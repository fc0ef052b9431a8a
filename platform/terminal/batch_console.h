// The consoles of a job run from the command line, where nobody sits at a
// terminal: what the run writes goes nowhere (the job says what it did in
// its own summary line), no key is ever waiting, so no run is stopped as if
// Escape had been pressed, and a question asked of them is a fault of the
// program, since a job carries every answer: it is thrown as
// QuestionWithoutTerminal and ends the job as a failure rather than hang.
// Neither touches the terminal, so a job runs from cron or a script.
#ifndef KX_PLATFORM_TERMINAL_BATCH_CONSOLE_H_
#define KX_PLATFORM_TERMINAL_BATCH_CONSOLE_H_

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/terminal/console.h"
#include "platform/terminal/line_console.h"

namespace kx {

struct QuestionWithoutTerminal : std::logic_error {
  QuestionWithoutTerminal() : std::logic_error("the job asked a question with no terminal to answer it") {}
};

class BatchConsole : public Console {
 public:
  int ReadKey() override { throw QuestionWithoutTerminal(); }
  bool KeyWaiting() override { return false; }
};

class BatchLineConsole : public LineConsole {
 public:
  void Write(std::string_view) override {}
  bool ReadLine(std::string*) override { throw QuestionWithoutTerminal(); }
  int ReadKeyNoEcho() override { throw QuestionWithoutTerminal(); }
  void SetSecretEntry(bool) override {}
  bool KeyWaiting() override { return false; }
  int ReadWaitingKey() override { throw QuestionWithoutTerminal(); }
  bool InputIsTerminal() const override { return false; }
  void ClearScreen() override {}
  void SetLineWrap(bool) override {}
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_BATCH_CONSOLE_H_
