/*
 * Builds a text's sound code in one pass, using a table lookup per letter and stopping early at
 * four characters.
 */
#include "base/sound_code.h"

namespace kx {

namespace {
constexpr std::string_view kLetterDigits = "01230120022455012623010202";  // A to Z
}  // namespace

std::string SoundCode(std::string_view text) {
  std::string code(1, text.empty() ? ' ' : text[0]);
  char last = '0';
  for (size_t i = 1; i < text.size() && code.size() < 4; ++i) {
    char c = text[i];
    // This check keeps the table index below within 0 to 25.
    if (c < 'A' || c > 'Z') continue;
    char digit = kLetterDigits[static_cast<size_t>(c - 'A')];
    if (digit == '0' || digit == last) continue;
    code.push_back(digit);
    last = digit;
  }
  // SM arrives here as S5 and becomes S500.
  code.resize(4, '0');
  return code;
}

}  // namespace kx
