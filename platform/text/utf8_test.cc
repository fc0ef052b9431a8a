#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kx {
namespace {

// Feeds every byte and tells what came out: a character as its code point
// in hex, a broken sequence as "!", one still open at the end as "...". A
// byte that cut a sequence short is fed again, as the readers do.
std::string Decoded(std::string_view bytes) {
  Utf8Decoder decoder;
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const bool held = decoder.pending();
    switch (decoder.Feed(static_cast<uint8_t>(bytes[i]))) {
      case Utf8Decoder::Step::kCharacter: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X ", static_cast<unsigned>(decoder.code_point()));
        out += hex;
        break;
      }
      case Utf8Decoder::Step::kBroken:
        out += "! ";
        if (held) --i;
        break;
      case Utf8Decoder::Step::kPartial:
        break;
    }
  }
  if (decoder.pending()) out += "...";
  return out;
}

TEST(Utf8Decoder, OnlyTheShortestFormIsACharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string decoded;
  } cases[] = {
      {"ASCII", "A\n", "41 A "},
      {"two bytes", "\xC3\xA9", "E9 "},
      {"three bytes", "\xE2\x82\xAC", "20AC "},
      {"four bytes", "\xF0\x9F\x98\x80", "1F600 "},
      {"the last code point", "\xF4\x8F\xBF\xBF", "10FFFF "},
      {"the first of three bytes", "\xE0\xA0\x80", "800 "},
      {"the first of four bytes", "\xF0\x90\x80\x80", "10000 "},
      // Overlong forms of "/" and of NUL: each byte is refused.
      {"overlong in two", "\xC0\xAF", "! ! "},
      {"overlong NUL", "\xC0\x80", "! ! "},
      {"overlong in three", "\xE0\x80\xAF", "! ! ! "},
      {"overlong in four", "\xF0\x80\x80\xAF", "! ! ! ! "},
      {"a surrogate", "\xED\xA0\x80", "! ! ! "},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "! ! ! ! "},
      {"no lead byte at all", "\xF5\x80", "! ! "},
      {"a lone continuation", "\x80" "A", "! 41 "},
      // The byte that cuts a sequence short is read on its own.
      {"cut short by ASCII", "\xE2\x82" "A", "! 41 "},
      {"cut short by a lead", "\xC3\xC3\xA9", "! E9 "},
      {"open at the end", "A\xE2\x82", "41 ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.bytes), c.decoded) << c.what;
}

TEST(Utf8Decoder, CharacterAtTheStart) {
  char32_t c = 0;
  EXPECT_EQ(Utf8CharacterAt("\xE2\x82\xAC" "x", &c), 3u);
  EXPECT_EQ(c, U'\u20AC');
  EXPECT_EQ(Utf8CharacterAt("x", &c), 1u);
  EXPECT_EQ(c, U'x');
  EXPECT_EQ(Utf8CharacterAt("\xE2\x82", &c), 0u);
  EXPECT_EQ(Utf8CharacterAt("\xC0\xAF", &c), 0u);
  EXPECT_EQ(Utf8CharacterAt("", &c), 0u);
}

}  // namespace
}  // namespace kx
