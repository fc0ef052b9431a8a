/*
 * Checks which key codes the decoder gives for byte streams written out by hand and for random
 * ones. Most tests are tables of rows: each row's bursts go through a new decoder byte by byte,
 * with a flush after each burst, and the codes gathered are compared with the expected list. The
 * last two tests drive a decoder directly, one to look at its state between calls, the other to
 * check rules that hold for any input.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kx {
namespace {

constexpr int B = kKeyBeep;

// Feeds each burst byte by byte and flushes after it, as the console does
// when no further byte comes within the escape delay.
std::vector<int> Decode(const std::vector<std::string>& bursts) {
  // One decoder serves all bursts of a row, so state that a flush failed to clear would spoil the
  // codes of the next burst.
  KeyDecoder decoder;
  std::vector<int> codes;
  for (const std::string& burst : bursts) {
    for (char c : burst) {
      for (int code : decoder.Feed(static_cast<uint8_t>(c))) codes.push_back(code);
    }
    for (int code : decoder.Flush()) codes.push_back(code);
  }
  EXPECT_FALSE(decoder.pending());
  return codes;
}

// Where the bytes are split matters: ESC and "1" in one burst are Alt+1 (0, 120), in two bursts
// Escape and then the digit (27, '1').
struct Case {
  const char* name;
  std::vector<std::string> bursts;
  std::vector<int> codes;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bursts), c.codes) << c.name;
  }
}

// The zero byte is built with std::string(1, '\0') because a literal "\0" would convert to an
// empty string and feed nothing.
TEST(KeyDecoderTest, OrdinaryKeys) {
  RunCases({
      {"ascii", {"aZ9 ~"}, {'a', 'Z', '9', ' ', '~'}},
      {"enter as CR", {"\r"}, {13}},
      {"enter as LF", {"\n"}, {13}},
      {"backspace as DEL", {"\x7f"}, {8}},
      {"backspace as BS", {"\b"}, {8}},
      {"delete", {"\x1b[3~"}, {8}},
      {"tab and ctrl+letter", {"\t\x01\x1a"}, {9, 1, 26}},
      {"ctrl+space would look like an extended key", {std::string(1, '\0')}, {B}},
  });
}

// Literals are split as "\x1b" "a" because a hex escape takes every hex digit after it, so "\x1ba"
// would not be ESC and a letter.
TEST(KeyDecoderTest, Escape) {
  RunCases({
      {"alone", {"\x1b"}, {27}},
      {"twice in one burst", {"\x1b\x1b"}, {27, 27}},
      {"then a digit after the delay", {"\x1b", "1"}, {27, '1'}},
      {"then a sequence", {"\x1b\x1b[D"}, {27, 0, 75}},
      {"ESC [ alone is Alt+[", {"\x1b["}, {B}},
      {"ESC [ then a letter after the delay", {"\x1b[", "A"}, {B, 'A'}},
      {"alt with a letter", {"\x1b" "a"}, {B}},
      {"alt with enter", {"\x1b\r"}, {B}},
      {"alt with a non-ASCII character", {"\x1b\xc3\xa9"}, {B, 0x82}},
  });
}

// The tilde numbers skip 16: 15 gives 59 + 4 = 63 (F5), and 17 gives 59 + 5 + 0 = 64 (F6).
TEST(KeyDecoderTest, FunctionKeys) {
  RunCases({
      {"xterm SS3 F1-F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 59, 0, 60, 0, 61, 0, 62}},
      {"CSI P-S F1-F4", {"\x1b[P\x1b[1S"}, {0, 59, 0, 62}},
      {"xterm F5-F10",
       {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
       {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
      {"VT/rxvt F1-F5", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"Linux console F1-F5",
       {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
       {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"F12 is the quick-label key", {"\x1b[24~"}, {255}},
      {"F11 is no key of ours", {"\x1b[23~"}, {B}},
  });
}

// Alt+5 is 120 + ('5' - '1') = 124; Alt+0 comes after Alt+9, at 129.
TEST(KeyDecoderTest, ArrowsAndAltDigits) {
  RunCases({
      {"CSI arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {0, 72, 0, 80, 0, 77, 0, 75}},
      {"SS3 arrows", {"\x1bOC\x1bOD"}, {0, 77, 0, 75}},
      {"explicit no-modifier", {"\x1b[1C"}, {0, 77}},
      {"alt 1..9", {"\x1b" "1\x1b" "5\x1b" "9"}, {0, 120, 0, 124, 0, 128}},
      {"alt 0", {"\x1b" "0"}, {0, 129}},
  });
}

// Operators are picked by their distance from 'j': 'm' is 3 further on, which is '-' in "*+,-./".
TEST(KeyDecoderTest, KeypadInApplicationMode) {
  RunCases({
      {"digits", {"\x1bOp\x1bOy"}, {'0', '9'}},
      {"operators", {"\x1bOj\x1bOm\x1bOo"}, {'*', '-', '/'}},
      {"enter", {"\x1bOM"}, {13}},
  });
}

// The row with 1000 digits fills the held bytes up to their limit and drops the rest; '~' then
// ends it with one beep, and q is read as a key of its own.
TEST(KeyDecoderTest, UnknownSequencesBeepOnce) {
  RunCases({
      {"ctrl+right", {"\x1b[1;5C"}, {B}},
      {"shift+F1 xterm", {"\x1b[1;2P"}, {B}},
      {"shift+F1 old xterm", {"\x1bO2P"}, {B}},
      {"shift+F5", {"\x1b[15;2~"}, {B}},
      {"insert", {"\x1b[2~"}, {B}},
      {"home", {"\x1b[H"}, {B}},
      {"unknown tilde number", {"\x1b[99~"}, {B}},
      {"long tilde number", {"\x1b[00024~"}, {B}},
      {"empty tilde", {"\x1b[~"}, {B}},
      {"mouse report", {"\x1b[<0;12;5M"}, {B}},
      {"unknown SS3", {"\x1bOz"}, {B}},
      {"unknown Linux key", {"\x1b[[Z"}, {B}},
      {"key after an unknown one", {"\x1b[2~x"}, {B, 'x'}},
      {"sequence cut by another", {"\x1b[1\x1b[A"}, {B, 0, 72}},
      {"sequence cut by a control byte", {"\x1b[\x7f"}, {B, 8}},
      {"sequence cut by a non-ASCII byte", {"\x1bO\xc3\xbc"}, {B, 0x81}},
      {"overlong sequence", {"\x1b[" + std::string(1000, '1') + "~q"}, {B, 'q'}},
      {"overlong sequence never ended", {"\x1b[" + std::string(1000, ';'), "q"}, {B, 'q'}},
  });
}

// Invalid forms expect a beep for each byte: for E0 80 80 the second byte must already be refused,
// since a fault found only at the third would give two beeps.
TEST(KeyDecoderTest, Utf8) {
  RunCases({
      {"two bytes", {"\xc3\xbc\xc3\x9f"}, {0x81, 0xE1}},
      {"three bytes", {"\xe2\x94\x80\xe2\x96\x91"}, {0xC4, 0xB0}},
      {"pound and greek", {"\xc2\xa3\xce\xb1"}, {0x9C, 0xE0}},
      {"not in the code page", {"\xe2\x82\xac" "a"}, {B, 'a'}},
      {"four bytes", {"\xf0\x9f\x98\x80" "a"}, {B, 'a'}},
      {"glyph of a control code", {"\xe2\x86\x90\xe2\x97\x84"}, {B, B}},
      {"no-break space", {"\xc2\xa0"}, {' '}},
      {"truncated at the delay", {"\xc3", "a"}, {B, 'a'}},
      {"truncated three-byte", {"\xe2\x94", "a"}, {B, 'a'}},
      {"truncated by ASCII", {"\xe2\x94" "a"}, {B, 'a'}},
      {"truncated by escape", {"\xc3\x1b[A"}, {B, 0, 72}},
      {"truncated by another lead", {"\xe2\xc3\xbc"}, {B, 0x81}},
      {"stray continuation", {"\x80" "a"}, {B, 'a'}},
      {"overlong two-byte", {"\xc0\x80"}, {B, B}},
      {"overlong three-byte", {"\xe0\x80\x80"}, {B, B, B}},
      {"surrogate", {"\xed\xa0\x80"}, {B, B, B}},
      {"past U+10FFFF", {"\xf4\x90\x80\x80"}, {B, B, B, B}},
      {"invalid lead", {"\xff\xfe"}, {B, B}},
  });
}

// Flush with nothing held must return no codes, or an idle console would receive keys nobody
// pressed.
TEST(KeyDecoderTest, HoldsEscapeUntilFlushed) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.Feed(0x1b).empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.Flush(), std::vector<int>{27});
  EXPECT_FALSE(decoder.pending());
  EXPECT_TRUE(decoder.Flush().empty());
}

// Whatever arrives, the codes stay within what the programs can take: an
// extended key is always 0 and one known scan code, nothing is negative but
// the beep, and a flush leaves nothing held.
TEST(KeyDecoderTest, RandomInputGivesOnlyWellFormedCodes) {
  const std::vector<int> scans = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 72, 75, 77, 80,
                                  120, 121, 122, 123, 124, 125, 126, 127, 128, 129};
  const std::string alphabet = "\x1b[O;0123456789~ABCDPQRSaz\x7f\r\xc3\xbc\xe2\x94\x80\xf0";
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(437);
  KeyDecoder decoder;
  for (int round = 0; round < 2000; ++round) {
    std::vector<int> codes;
    // From 0 to 11 bytes, so some rounds flush an empty decoder; none is long enough to reach the
    // limit of 16 held bytes.
    int length = static_cast<int>(rng() % 12);
    for (int i = 0; i < length; ++i) {
      // About a quarter are arbitrary bytes; the rest come from the alphabet, so that real
      // sequences form often.
      uint8_t byte = (rng() % 4 == 0) ? static_cast<uint8_t>(rng()) : alphabet[rng() % alphabet.size()];
      for (int code : decoder.Feed(byte)) codes.push_back(code);
    }
    for (int code : decoder.Flush()) codes.push_back(code);
    ASSERT_FALSE(decoder.pending());
    for (size_t i = 0; i < codes.size(); ++i) {
      int code = codes[i];
      ASSERT_TRUE(code == kKeyBeep || (code >= 0 && code <= 255)) << code;
      if (code == 0) {
        // Must stop the test here, as the next step reads the code after the 0.
        ASSERT_LT(i + 1, codes.size());
        ++i;
        EXPECT_NE(std::find(scans.begin(), scans.end(), codes[i]), scans.end()) << codes[i];
      }
    }
  }
}

}  // namespace
}  // namespace kx
