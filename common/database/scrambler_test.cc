#include "common/database/scrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kx {
namespace {

ScrambleKey Key(int first, int last) {
  return ScrambleKey{true, static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
}

std::string Scrambled(std::string text, uint16_t position, const ScrambleKey& key) {
  Scramble(text, position, key);
  return text;
}

std::string Unscrambled(std::string text, uint16_t position, const ScrambleKey& key) {
  Unscramble(text, position, key);
  return text;
}

// Every byte value, and so every byte below 32 and every one above.
std::string AllBytes() {
  std::string text;
  for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(b));
  return text;
}

TEST(Scrambler, KnownBytesFixTheFileFormat) {
  // Protected databases written by any program of the system must stay
  // readable: these bytes change only if the scrambler or its fixed values do.
  EXPECT_EQ(Scrambled(" 20", kHeaderPosition, DeriveKey("KX")), "2r\x9e");
  EXPECT_EQ(Scrambled("A\r\nB C", 7, DeriveKey("Z")), "\xbb\r\n{\x98z");
  EXPECT_EQ(Scrambled("SMITH", 1, DeriveKey("KX")), "\xbe" "f\x90\xc9k");
}

TEST(Scrambler, UnscrambleIsTheExactInverseForEveryByteAndPosition) {
  const std::string all = AllBytes();
  for (ScrambleKey key : {Key(0, 0), Key('K', 'X'), Key(255, 255), Key(1, 254)}) {
    for (int p = 0; p <= 0xFFFF; ++p) {
      const uint16_t position = static_cast<uint16_t>(p);
      std::string text = all;
      Scramble(text, position, key);
      for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // Below 32 untouched; 32..255 rotated within those 224 codes.
        if (i < 32) {
          ASSERT_EQ(b, i) << "position " << p;
        } else {
          ASSERT_GE(b, 32) << "position " << p << " byte " << i;
        }
      }
      Unscramble(text, position, key);
      ASSERT_EQ(text, all) << "position " << p << " key " << int(key.first) << "," << int(key.last);
    }
  }
}

TEST(Scrambler, RandomTextsPositionsAndKeysComeBackExactly) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 300), position(0, 0xFFFF), code_length(1, 255);
  for (int round = 0; round < 20000; ++round) {
    std::string code(static_cast<size_t>(code_length(rng)), ' ');
    for (char& c : code) c = static_cast<char>(byte(rng));
    const ScrambleKey key = DeriveKey(code);
    std::string text(static_cast<size_t>(length(rng)), ' ');
    for (char& c : text) c = static_cast<char>(byte(rng));
    const uint16_t p = static_cast<uint16_t>(position(rng));

    std::string stored = Scrambled(text, p, key);
    ASSERT_EQ(stored.size(), text.size());
    ASSERT_EQ(Unscrambled(stored, p, key), text) << "round " << round;
  }
}

TEST(Scrambler, StepOfTheIthScrambledByteFollowsTheClosedForm) {
  // The step used for the i-th byte of code 32 or more is
  // ((p ^ position mask) + i * (step addend + F + L)) & step mask, whatever
  // bytes below 32 stand between them.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255), position(0, 0xFFFF);
  for (int round = 0; round < 2000; ++round) {
    const int f = byte(rng), l = byte(rng);
    const uint16_t p = static_cast<uint16_t>(position(rng));
    std::string text(64, ' ');
    for (char& c : text) c = static_cast<char>(byte(rng));
    const std::string stored = Scrambled(text, p, Key(f, l));
    int i = 0;
    for (size_t k = 0; k < text.size(); ++k) {
      int b = static_cast<unsigned char>(text[k]);
      if (b < 32) continue;
      ++i;
      int step = (((p ^ kPositionMask) + i * (kStepAddend + f + l)) & kStepMask);
      int expected = b + step >= 256 ? b + step - 224 : b + step;
      ASSERT_EQ(static_cast<unsigned char>(stored[k]), expected) << "round " << round << " byte " << k;
    }
  }
}

TEST(Scrambler, BytesBelow32NeitherChangeNorAdvanceTheStep) {
  const ScrambleKey key = DeriveKey("CODE");
  std::string controls;
  for (int b = 0; b < 32; ++b) controls.push_back(static_cast<char>(b));
  EXPECT_EQ(Scrambled(controls, 123, key), controls);

  // The same visible bytes with and without line ends in between scramble
  // alike, and a record's closing carriage return stays 13.
  std::string with_breaks = Scrambled(std::string("AB\r\nC\0D\r", 8), 9, key);
  std::string without = Scrambled("ABCD", 9, key);
  ASSERT_EQ(with_breaks.size(), 8u);
  EXPECT_EQ(with_breaks.substr(0, 2), without.substr(0, 2));
  EXPECT_EQ(with_breaks.substr(2, 2), "\r\n");
  EXPECT_EQ(with_breaks[4], without[2]);
  EXPECT_EQ(with_breaks[5], '\0');
  EXPECT_EQ(with_breaks[6], without[3]);
  EXPECT_EQ(with_breaks[7], '\r');
}

TEST(Scrambler, OnlyTheSumOfFirstAndLastCharacterCounts) {
  const std::string record = "SMITH          BOSTON    02134\r";
  const std::string by_kx = Scrambled(record, 5, DeriveKey("KX"));
  struct Case {
    const char* code;
    bool same;
  };
  Case cases[] = {
      {"K--middle--X", true},  // the characters between do not count
      {"XK", true},            // first and last exchanged
      {"LW", true},            // another pair with the same sum (75 + 88 = 76 + 87)
      {"KY", false},
      {"K", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Scrambled(record, 5, DeriveKey(c.code)) == by_kx, c.same) << c.code;
}

TEST(Scrambler, KeyOfACode) {
  ScrambleKey one = DeriveKey("Q");
  EXPECT_TRUE(one.active);
  EXPECT_EQ(one.first, 'Q');
  EXPECT_EQ(one.last, 'Q');
  ScrambleKey high = DeriveKey("\xE9-\x01");
  EXPECT_EQ(high.first, 0xE9);
  EXPECT_EQ(high.last, 0x01);
  // No code: an unprotected database, whose texts are stored as they are.
  EXPECT_FALSE(DeriveKey("").active);
  EXPECT_EQ(Scrambled("PLAIN TEXT", 1, DeriveKey("")), "PLAIN TEXT");
}

TEST(Scrambler, PositionChangesTheBytes) {
  const ScrambleKey key = DeriveKey("KX");
  const std::string blanks(30, ' ');
  const std::string at7 = Scrambled(blanks, 7, key);
  // A record of blanks is not stored as blanks.
  EXPECT_NE(at7, blanks);
  EXPECT_NE(Scrambled(blanks, 8, key), at7);
  // The wrong number gives other bytes, and no error.
  EXPECT_NE(Unscrambled(at7, 8, key), blanks);
  // Positions that agree in the bits the step mask keeps (after the
  // exclusive-or) scramble alike.
  EXPECT_EQ(Scrambled(blanks, 7 + kStepMask + 1, key), at7);
}

}  // namespace
}  // namespace kx
