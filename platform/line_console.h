// The console of the three programs that read plain typed lines (the
// import, repair and label programs): text is written line after line and
// stays in the terminal when the program ends (no full-screen mode), answers
// are typed lines echoed as typed, and the access code is read key by key
// without echo. Input may come from a keyboard or from a pipe alike.
//
// Text is code page 437 as everywhere in the system: the real console draws
// it as Unicode, and turns typed Unicode back into code page 437; a typed
// character the code page lacks is refused with the bell.
#ifndef KX_PLATFORM_LINE_CONSOLE_H_
#define KX_PLATFORM_LINE_CONSOLE_H_

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

#endif  // KX_PLATFORM_LINE_CONSOLE_H_
