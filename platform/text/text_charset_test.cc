/*
 * Follows text between code page 437 and the outside: choosing a charset, encoding, detecting from
 * bytes, and decoding with a count of replaced characters. The detector and the decoder carry
 * state from call to call, so the table-driven tests build a fresh one for each case. The expected
 * transliterations rest on what iconv gives.
 */
#include "platform/text/text_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

TEST(TextCharset, TheSettingOutranksTheLocale) {
  struct Case {
    const char* setting;
    const char* codeset;
    TextCharset expected;
  };
  const Case cases[] = {
      {nullptr, "UTF-8", TextCharset::kUtf8},
      {nullptr, "ANSI_X3.4-1968", TextCharset::kCp437},
      {nullptr, "ISO-8859-1", TextCharset::kCp437},
      {"CP437", "UTF-8", TextCharset::kCp437},
      {"UTF-8", "ANSI_X3.4-1968", TextCharset::kUtf8},
      {"utf-8", "ISO-8859-1", TextCharset::kUtf8},
      {"", "UTF-8", TextCharset::kUtf8},  // set but empty: the locale decides
  };
  for (const Case& c : cases) {
    // A null setting cannot be made into a std::string, so a word takes its place in the trace.
    SCOPED_TRACE(std::string(c.setting ? c.setting : "(unset)") + " / " + c.codeset);
    EXPECT_EQ(ChooseTextCharset(c.setting, c.codeset), c.expected);
  }
}

// The literal is split before "ez" because a hex escape takes in every hex digit that follows:
// \xA4 and the e would be read as one longer escape.
TEST(TextCharset, OnlyTheUpperHalfChangesInUtf8) {
  // A backspace item, a tab, CR LF and byte 127 are written as they are,
  // never as the glyphs the screen draws for them.
  const std::string cp437 = "Jos\x82 N\xA3\xA4" "ez\b\t\x7F\xC9\xCD\xBB\r\n";
  EXPECT_EQ(EncodeText(cp437, TextCharset::kUtf8), "Jos\u00e9 N\u00fa\u00f1ez\b\t\x7F\u2554\u2550\u2557\r\n");
  EXPECT_EQ(EncodeText(cp437, TextCharset::kCp437), cp437);
}

TEST(TextCharset, EveryUpperByteComesBackFromUtf8) {
  std::string all;
  for (int b = 128; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = EncodeText(all, TextCharset::kUtf8);
  ASSERT_EQ(DetectTextCharset(utf8), TextCharset::kUtf8);
  TextDecoder decoder(TextCharset::kUtf8);
  EXPECT_EQ(decoder.Decode(utf8), all);
  // A count of 0 shows that each character came back as its own byte, not by way of a
  // transliteration.
  EXPECT_EQ(decoder.replaced(), 0);
}

TEST(TextCharset, AFileIsUtf8OnlyWhenValidWithAMultiByteSequence) {
  struct Case {
    const char* name;
    std::string bytes;
    TextCharset expected;
  };
  const Case cases[] = {
      {"ASCII only", "SMITH,BOSTON\r\n", TextCharset::kCp437},
      {"UTF-8 names", "\"Jos\u00e9 N\u00fa\u00f1ez\"\r\n\"\u00c5ke Str\u00f6m\"\r\n", TextCharset::kUtf8},
      {"a byte-order mark and ASCII", "\xEF\xBB\xBFSMITH\r\n", TextCharset::kUtf8},
      {"code page 437 names", "Jos\x82 N\xA3\xA4" "ez\r\n", TextCharset::kCp437},
      {"UTF-8, then one code page 437 byte", "Jos\u00e9\r\nZo\x89\r\n", TextCharset::kCp437},
      {"overlong slash", "a\xC0\xAF", TextCharset::kCp437},
      {"a surrogate", "a\xED\xA0\x80", TextCharset::kCp437},
      {"above U+10FFFF", "a\xF4\x90\x80\x80", TextCharset::kCp437},
      {"cut short at the end", "Jos\u00e9\xC3", TextCharset::kCp437},
      {"a four-byte emoji", "hi \U0001F600", TextCharset::kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectTextCharset(c.bytes), c.expected);
    // Fed a byte at a time, sequences split anywhere.
    CharsetDetector detector;
    // With one-byte pieces the detector has to keep a half-read sequence between calls, and its
    // eight-byte ASCII step is never taken.
    for (char b : c.bytes) detector.Feed(std::string_view(&b, 1));
    EXPECT_EQ(detector.Result(), c.expected);
  }
}

// A replacement counts once, whatever its length: the euro sign becomes three bytes and adds 1. In
// the second case only the first and last letters count, since U+00F3 has its own byte, 0xA2.
TEST(TextCharset, CharactersTheCodePageLacksAreReplacedAndCounted) {
  struct Case {
    const char* utf8;
    std::string cp437;
    int replaced;
  };
  const Case cases[] = {
      {"J\u00f8rgen S\u00f8rensen", "Jorgen Sorensen", 2},
      {"\u0141\u00f3d\u017a", "L\xA2" "dz", 2},
      {"12 \u20ac", "12 EUR", 1},
      {"\u201cquoted\u201d", "\"quoted\"", 2},
      {"smile \U0001F600", "smile ?", 1},
      // Glyphs the screen draws for control bytes stand for no character:
      // a bullet never becomes a bell.
      {"\u2022 \u00a7", "o ?", 2},
      {"\xEF\xBB\xBF" "Z\u00f6e", "Z\x94" "e", 0},  // the byte-order mark is skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    TextDecoder decoder(TextCharset::kUtf8);
    EXPECT_EQ(decoder.Decode(c.utf8), c.cp437);
    EXPECT_EQ(decoder.replaced(), c.replaced);
  }
}

// Decode returns a code page 437 piece before it looks for a byte-order mark, so EF BB BF stays as
// three characters.
TEST(TextCharset, CodePage437InputIsTakenAsItStands) {
  TextDecoder decoder(TextCharset::kCp437);
  EXPECT_EQ(decoder.Decode("Jos\x82\xEF\xBB\xBF"), "Jos\x82\xEF\xBB\xBF");
  EXPECT_EQ(decoder.replaced(), 0);
}

}  // namespace
}  // namespace kx
