#include "base/sound_code.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(SoundCode, FollowsTheLetterTable) {
  struct Case {
    const char* text;
    const char* code;
  };
  const Case cases[] = {
      {"SMITH", "S530"},   {"SMYTH", "S530"},  {"SNYDE", "S530"},   // the first five letters of SNYDER
      {"SM", "S500"},      {"SMYTHE", "S530"}, {"SCOTT", "S230"},   // equal neighbours give one digit
      {"ABAB", "A100"},    // a vowel between equal digits does not reset the last digit
      {"BOB", "B100"},     // the first letter's own digit is not remembered
      {"X", "X000"},       {"", " 000"},
      {"O'BRIEN", "O165"}, // non-letters are skipped
      {"ROBERTSON", "R163"},  // stops at four characters
      {"1ST AVE", "1231"}, // the first character is kept whatever it is
      {"MCDONALD", "M235"},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundCode(c.text), c.code) << c.text;
}

}  // namespace
}  // namespace kx
