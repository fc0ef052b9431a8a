// The line programs' console of tests: scripted input, and a transcript of
// what was written and typed.
#ifndef KX_PLATFORM_TERMINAL_HEADLESS_LINE_CONSOLE_H_
#define KX_PLATFORM_TERMINAL_HEADLESS_LINE_CONSOLE_H_

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/line_console.h"

namespace kx {

// The console of tests: the typed input is a script of characters ("\n"
// ends a line); what is written, and the lines read echoed after their
// prompts, make up the transcript.
class HeadlessLineConsole : public LineConsole {
 public:
  void Type(std::string_view input) { input_.append(input); }
  size_t input_left() const { return input_.size() - read_; }
  // The key becomes waiting at the n-th check for a waiting key (from 1),
  // counted from the start of the run.
  void PressKeyAtCheck(int check, int key) { timed_keys_[check] = key; }
  int checks() const { return checks_; }

  void Write(std::string_view text) override;
  bool ReadLine(std::string* line) override;
  int ReadKeyNoEcho() override;
  void SetSecretEntry(bool on) override { secret_entry_ = on; }
  bool KeyWaiting() override;
  int ReadWaitingKey() override;
  // A pipe unless told otherwise.
  bool InputIsTerminal() const override { return terminal_; }
  void set_input_terminal(bool terminal) { terminal_ = terminal; }
  void ClearScreen() override { ++clears_; }
  void SetLineWrap(bool on) override { wrap_ = on; }

  // Everything written, as written (code page 437, "\n" line ends).
  const std::string& transcript() const { return transcript_; }
  // The transcript split into lines (the text after the last "\n" is the
  // last line when not empty).
  std::vector<std::string> Lines() const;
  int beeps() const { return beeps_; }
  int clears() const { return clears_; }
  bool line_wrap() const { return wrap_; }
  bool secret_entry() const { return secret_entry_; }

 private:
  std::string input_;
  size_t read_ = 0;
  std::string transcript_;
  std::map<int, int> timed_keys_;
  std::deque<int> waiting_;
  int checks_ = 0;
  int beeps_ = 0;
  int clears_ = 0;
  bool wrap_ = true;
  bool secret_entry_ = false;
  bool terminal_ = false;
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_HEADLESS_LINE_CONSOLE_H_
