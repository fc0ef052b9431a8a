#include "common/text_items.h"

namespace kx {

namespace {
bool EndOfLine(char c) { return c == '\r' || c == '\n'; }
}  // namespace

bool TextItemReader::Next(std::string* item) {
  // A Ctrl-Z or NUL ends a text file.
  auto at_end = [&] { return pos_ >= text_.size() || text_[pos_] == 26 || text_[pos_] == 0; };
  while (!at_end() && (text_[pos_] == ' ' || EndOfLine(text_[pos_]))) ++pos_;
  if (at_end()) return false;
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
