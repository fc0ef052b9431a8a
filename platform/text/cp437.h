// Code page 437, the character set of the screen cells and of the key codes:
// which Unicode glyph a byte is drawn as, and which byte a typed Unicode
// character stands for.
#ifndef KX_PLATFORM_TEXT_CP437_H_
#define KX_PLATFORM_TEXT_CP437_H_

#include <cstdint>
#include <string>

namespace kx {

// The glyph drawn for a byte. Bytes 1..31 and 127 are the classic symbols
// (smileys, arrows, the house), not control codes; 0 is blank like 32.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is `code_point`, or -1 when the code page has none.
// A few look-alike letters (Greek beta, mu, the ohm sign) are taken for the
// code page's own. Control code points are not glyphs and give -1.
int UnicodeToCp437(char32_t code_point);

// Appends a code point of the code page's glyphs (below U+10000) in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// A printable ASCII character standing in for a byte on a terminal that
// cannot draw the glyphs: lines become - | +, blocks and shades #.
char Cp437AsciiStandIn(uint8_t byte);

}  // namespace kx

#endif  // KX_PLATFORM_TEXT_CP437_H_
