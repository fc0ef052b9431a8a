// A real pseudo-terminal for tests: a detached tmux session of 80 x 25 runs a
// program in a data folder, takes keys as a person types them and shows its
// screen as text. Each session has a tmux server of its own, so a server
// being shut down never meets the next session's start.
#ifndef KX_TESTING_TERMINAL_SESSION_H_
#define KX_TESTING_TERMINAL_SESSION_H_

#include <filesystem>
#include <string>

namespace kx {

// The output of a shell command.
std::string RunCommand(const std::string& command);

// True when tmux can be run here.
bool TmuxAvailable();

// The text without blanks and line ends around it.
std::string Trimmed(const std::string& text);

class TerminalSession {
 public:
  // Runs `command` (a program path, or a shell command line) in `data`;
  // "KX-ENDED" is shown when it ends. The files the programs write for
  // people are code page 437 whatever the locale (KX_CHARSET=CP437), unless
  // the command sets KX_CHARSET itself.
  TerminalSession(const std::filesystem::path& data, const std::string& command);
  ~TerminalSession();
  bool started() const { return started_; }

  std::string Screen();
  // Waits until the screen shows `text`; false after half a minute (a
  // sanitized build on a busy machine can take seconds to start).
  bool WaitFor(const std::string& text);
  // Sends tmux key names ("Enter", "F7", "Escape").
  void Keys(const std::string& keys);
  // Types text literally.
  void Type(const std::string& text);
  // Types a line of text and Enter.
  void Line(const std::string& text);
  // A tmux format of the pane ("#{pane_pid}", "#{alternate_on}"), and the
  // command that prints it.
  std::string Query(const std::string& format);
  std::string QueryCommand(const std::string& format) const;
  // Appends everything the program sends to the terminal to `file`.
  void LogOutput(const std::filesystem::path& file);
  // Makes the window `columns` x `rows`.
  void Resize(int columns, int rows);
  // Closes the terminal, as closing its window does: the programs in it
  // lose it (and are sent the hang-up).
  void Close();

 private:
  std::string socket_;
  bool started_ = false;
};

}  // namespace kx

#endif  // KX_TESTING_TERMINAL_SESSION_H_
