/*
 * Pins the code page 437 tables from each side: byte to glyph, typed character to byte, and byte
 * to plain ASCII. Hand-picked samples fix single entries, refusals included, while loops over the
 * byte range catch a slip that no sample names. The tests call free functions and share no state.
 */
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x11, U'\u25C4'}, {0x1B, U'\u2190'},
      {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
      {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print the byte as a number; a uint8_t would be streamed as a
    // character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph);
  }
}

// Every byte but 0 (which draws the same blank as 32) comes back from its
// glyph; a duplicate or a slip in the table breaks this for some byte.
TEST(Cp437Test, GlyphsRoundTrip) {
  for (int b = 1; b < 256; ++b) {
    char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(glyph), b) << "byte " << b << " glyph U+" << std::hex << static_cast<uint32_t>(glyph);
  }
  EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0)), 32);
}

// The lookup is many to one: U+00DF and U+03B2 both give 0xE1, so a typed character need not equal
// the glyph its byte is drawn as.
TEST(Cp437Test, TypedCharacters) {
  struct Case {
    char32_t code_point;
    int byte;
  };
  const Case cases[] = {
      {U'a', 'a'},        {U' ', 32},         {U'\u00E9', 0x82}, {U'\u00C4', 0x8E},
      {U'\u00DF', 0xE1},  {U'\u03B2', 0xE1},  {U'\u03BC', 0xE6}, {U'\u2126', 0xEA},
      {U'\u00A3', 0x9C},  {U'\u2550', 0xCD},
      // Not in the code page.
      {U'\u20AC', -1},    {U'\u00E3', -1},    {U'\uFFFD', -1},   {U'\U0001F600', -1},
      {0x110000, -1},     {0xFFFFFFFF, -1},
      // Control code points are not the glyphs of bytes 0..31 and 127.
      {0x00, -1},         {0x01, -1},         {0x1B, -1},        {0x7F, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.code_point));
    EXPECT_EQ(UnicodeToCp437(c.code_point), c.byte);
  }
}

TEST(Cp437Test, AsciiStandIns) {
  struct Case {
    uint8_t byte;
    char stand_in;
  };
  const Case cases[] = {
      {'A', 'A'}, {' ', ' '}, {0x00, ' '}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'},
      {0xCD, '-'}, {0xC9, '+'}, {0xDA, '+'}, {0xC5, '+'}, {0xB0, '#'}, {0xDB, '#'},
      {0x81, '?'}, {0x01, '?'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437AsciiStandIn(c.byte), c.stand_in) << static_cast<int>(c.byte);
  }
  for (int b = 0; b < 256; ++b) {
    char s = Cp437AsciiStandIn(static_cast<uint8_t>(b));
    EXPECT_TRUE(s >= 0x20 && s < 0x7F) << b;
  }
}

}  // namespace
}  // namespace kx
