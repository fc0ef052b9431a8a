/*
 * Turns scripted key text into a queue of codes and plays it back as the keyboard, while the row
 * functions read the screen from the base class's cells. Type appends parsed keys to the queue,
 * and ReadKey and KeyWaiting both decide by its front entry. A wait mark is an entry of its own
 * there: KeyWaiting stops at it, ReadKey discards it.
 */
#include "platform/terminal/headless_console.h"

#include <cctype>
#include <cstdlib>

namespace kx {

namespace {

// Lies outside 0 to 255, so no scripted key can be mistaken for it.
constexpr int kWaitMark = -1;

void AppendNamedKey(const std::string& name, std::deque<int>* keys) {
  auto extended = [&](int scan) {
    keys->push_back(0);
    keys->push_back(scan);
  };
  if (name == "ENTER") return keys->push_back(13);
  if (name == "ESC") return keys->push_back(27);
  if (name == "BS") return keys->push_back(8);
  if (name == "LEFT") return extended(scan::kLeft);
  if (name == "RIGHT") return extended(scan::kRight);
  if (name == "UP") return extended(72);
  if (name == "DOWN") return extended(80);
  if (name == "WAIT") return keys->push_back(kWaitMark);
  if (name == "F12") return keys->push_back(kKeyQuickLabel);
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    // F10 gives 59 + 10 - 1 = 68. F12 has to be matched earlier, as it is one code without the
    // leading 0.
    if (n >= 1 && n <= 10) return extended(scan::kF1 + n - 1);
  }
  if (name.size() == 4 && name.compare(0, 3, "ALT") == 0 && std::isdigit(static_cast<unsigned char>(name[3]))) {
    int d = name[3] - '0';
    return extended(d == 0 ? scan::kAlt0 : scan::kAlt1 + d - 1);
  }
  if (name.size() > 1 && name[0] == '#') {
    return keys->push_back(std::atoi(name.c_str() + 1) & 0xFF);
  }
  throw std::invalid_argument("unknown key name in script: {" + name + "}");
}

}  // namespace

std::deque<int> ParseKeyScript(std::string_view script) {
  std::deque<int> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '{') {
      size_t end = script.find('}', i + 1);
      // A brace with no close, or with nothing between, is typed as itself; the "}" of "{}" then
      // follows as an ordinary key.
      if (end == std::string_view::npos || end == i + 1) {
        keys.push_back('{');
        continue;
      }
      AppendNamedKey(std::string(script.substr(i + 1, end - i - 1)), &keys);
      i = end;
    } else {
      // Without the cast, byte 255 could become -1 where char is signed, and pass for the wait
      // mark.
      keys.push_back(static_cast<unsigned char>(c));
    }
  }
  return keys;
}

void HeadlessConsole::Type(std::string_view script) {
  // The whole script is parsed first, so an unknown name throws before any key is queued.
  for (int k : ParseKeyScript(script)) keys_.push_back(k);
}

size_t HeadlessConsole::keys_left() const {
  size_t n = 0;
  for (int k : keys_) n += (k != kWaitMark);
  return n;
}

int HeadlessConsole::ReadKey() {
  while (!keys_.empty() && keys_.front() == kWaitMark) keys_.pop_front();
  if (keys_.empty()) throw KeysExhausted();
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

bool HeadlessConsole::KeyWaiting() {
  return !keys_.empty() && keys_.front() != kWaitMark;
}

std::string HeadlessConsole::Row(int r) const {
  std::string s;
  for (int c = 1; c <= width(); ++c) s.push_back(static_cast<char>(CellAt(r, c).ch));
  return s;
}

std::string HeadlessConsole::RowText(int r) const {
  std::string s = Row(r);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string HeadlessConsole::Dump() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out += RowText(r);
    out += '\n';
  }
  return out;
}

}  // namespace kx
