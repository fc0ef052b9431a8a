/*
 * Plays typed input from a string through a read position that lines and unechoed keys share, and
 * gathers output and echoed lines in one transcript. Keys pressed during work take a separate
 * path: KeyWaiting counts its calls and queues a key when its check number comes up, and
 * ReadWaitingKey takes it from there.
 */
#include "platform/terminal/headless_line_console.h"

#include <algorithm>

namespace kx {

void HeadlessLineConsole::Write(std::string_view text) {
  for (char c : text) {
    if (c == 7) ++beeps_;
  }
  transcript_.append(text);
}

bool HeadlessLineConsole::ReadLine(std::string* line) {
  line->clear();
  if (read_ >= input_.size()) return false;
  size_t end = input_.find('\n', read_);
  if (end == std::string::npos) end = input_.size();
  *line = input_.substr(read_, end - read_);
  // An unterminated last line has end at the input's size; the limit keeps input_left from
  // wrapping below zero.
  read_ = std::min(end + 1, input_.size());
  if (!line->empty() && line->back() == '\r') line->pop_back();
  // A terminal shows what was typed, and the Enter that ended it.
  transcript_ += *line;
  transcript_ += '\n';
  return true;
}

int HeadlessLineConsole::ReadKeyNoEcho() {
  if (read_ >= input_.size()) return -1;
  unsigned char c = static_cast<unsigned char>(input_[read_++]);
  return c == '\n' ? 13 : c;
}

bool HeadlessLineConsole::KeyWaiting() {
  ++checks_;
  auto it = timed_keys_.find(checks_);
  if (it != timed_keys_.end()) {
    waiting_.push_back(it->second);
    // Erased once queued, so each timed key is delivered only once.
    timed_keys_.erase(it);
  }
  return !waiting_.empty();
}

int HeadlessLineConsole::ReadWaitingKey() {
  if (waiting_.empty()) return -1;
  int c = waiting_.front();
  waiting_.pop_front();
  return c;
}

std::vector<std::string> HeadlessLineConsole::Lines() const {
  std::vector<std::string> lines;
  std::string line;
  for (char c : transcript_) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace kx
