/*
 * Drives tmux by building shell command lines and running them. The constructor starts a detached
 * session called kx on a socket named from the process number and a counter, and every later call
 * names that socket to reach it. Keys go in through send-keys, and WaitFor polls the captured
 * screen for the answer. Apart from started_, a failing command shows only as missing output.
 */
#include "testing/terminal_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kx {

namespace {

// Quotes a text for the shell.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped one and
    // reopens: it's becomes 'it'\''s'.
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

int g_sessions = 0;

}  // namespace

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

std::string Trimmed(const std::string& text) {
  size_t b = text.find_first_not_of(" \r\n\t");
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(" \r\n\t") - b + 1);
}

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TerminalSession::TerminalSession(const std::filesystem::path& data, const std::string& command)
    : socket_("kx-test-" + std::to_string(::getpid()) + "-" + std::to_string(++g_sessions)) {
  // The trailing sleep keeps the pane open for 30 seconds after KX-ENDED, so the last screen can
  // still be read.
  std::string cmd = "tmux -L " + socket_ + " new-session -d -s kx -x 80 -y 25 -c " + Quoted(data.string()) + " " +
                    Quoted("export KX_CHARSET=CP437; " + command + "; echo KX-ENDED; sleep 30");
  started_ = std::system(cmd.c_str()) == 0;
}

TerminalSession::~TerminalSession() { RunCommand("tmux -L " + socket_ + " kill-server 2>/dev/null"); }

std::string TerminalSession::Screen() { return RunCommand("tmux -L " + socket_ + " capture-pane -p -t kx"); }

bool TerminalSession::WaitFor(const std::string& text) {
  // 600 looks with 50 ms between them make 30 seconds, plus the time the captures take.
  for (int i = 0; i < 600; ++i) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void TerminalSession::Keys(const std::string& keys) { RunCommand("tmux -L " + socket_ + " send-keys -t kx " + keys); }

// With -l the word Enter is typed as five letters instead of pressing the key.
void TerminalSession::Type(const std::string& text) { Keys("-l " + Quoted(text)); }

void TerminalSession::Line(const std::string& text) {
  if (!text.empty()) Type(text);
  Keys("Enter");
}

}  // namespace kx

namespace kx {

std::string TerminalSession::QueryCommand(const std::string& format) const {
  return "tmux -L " + socket_ + " display-message -p -t kx " + Quoted(format);
}

std::string TerminalSession::Query(const std::string& format) { return RunCommand(QueryCommand(format)); }

void TerminalSession::LogOutput(const std::filesystem::path& file) {
  // Quoted twice: the inner quotes are for the shell that runs cat, the outer for the one that
  // runs tmux.
  RunCommand("tmux -L " + socket_ + " pipe-pane -o -t kx " + Quoted("cat >> " + Quoted(file.string())));
}

void TerminalSession::Close() { RunCommand("tmux -L " + socket_ + " kill-session -t kx 2>/dev/null"); }

void TerminalSession::Resize(int columns, int rows) {
  RunCommand("tmux -L " + socket_ + " resize-window -t kx -x " + std::to_string(columns) + " -y " +
             std::to_string(rows));
}

}  // namespace kx
