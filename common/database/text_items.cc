/*
 * Holds the blank-trimming and upper-case helpers and the reader that cuts a text into items. The
 * reader keeps its place between calls, and each successful call leaves it just past one
 * separator. Every access to the text is guarded by the same end test, so a Ctrl-Z or NUL stops it
 * for good, wherever it stands.
 */
#include "common/database/text_items.h"

namespace kx {

std::string_view TrimTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return TrimTrailingBlanks(text.substr(first));
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    // Compares against the ASCII letters directly, since toupper would depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

namespace {
bool EndOfLine(char c) { return c == '\r' || c == '\n'; }
}  // namespace

bool TextItemReader::Next(std::string* item) {
  // A Ctrl-Z or NUL ends a text file.
  auto at_end = [&] { return pos_ >= text_.size() || text_[pos_] == 26 || text_[pos_] == 0; };
  while (!at_end() && (text_[pos_] == ' ' || EndOfLine(text_[pos_]))) ++pos_;
  if (at_end()) return false;
  // Cleared only once an item is known to follow, so at the end of the text the caller's string
  // keeps its value.
  item->clear();
  if (text_[pos_] == '"') {
    ++pos_;
    while (!at_end() && text_[pos_] != '"' && !EndOfLine(text_[pos_])) item->push_back(text_[pos_++]);
    if (!at_end() && text_[pos_] == '"') ++pos_;
    // Whatever stands between the closing quote and the separator is dropped.
    while (!at_end() && text_[pos_] != ',' && !EndOfLine(text_[pos_])) ++pos_;
  } else {
    while (!at_end() && text_[pos_] != ',' && !EndOfLine(text_[pos_])) item->push_back(text_[pos_++]);
    while (!item->empty() && item->back() == ' ') item->pop_back();
  }
  // One comma is taken and no more, so a,,b gives "a", an empty item and "b". A comma that ends
  // the text gives no further item.
  if (!at_end() && text_[pos_] == ',') {
    ++pos_;
  } else if (!at_end() && text_[pos_] == '\r') {
    ++pos_;
    if (!at_end() && text_[pos_] == '\n') ++pos_;
  } else if (!at_end() && text_[pos_] == '\n') {
    ++pos_;
  }
  return true;
}

}  // namespace kx
