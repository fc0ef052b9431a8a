#include "common/database/text_items.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

TEST(TextHelpers, TrimTakesBlanksOnlyAndUpperCaseTakesAToZOnly) {
  struct Case {
    std::string text, trimmed, trailing, upper;
  } cases[] = {
      {"  Smith  ", "Smith", "  Smith", "  SMITH  "},
      {"", "", "", ""},
      {"     ", "", "", "     "},
      {"a b", "a b", "a b", "A B"},
      // A tab or a line end is no blank of a field's value.
      {"\tx \r", "\tx \r", "\tx \r", "\tX \r"},
      // Code-page letters (a, e with accents) keep their case.
      {" \x83\x82z ", "\x83\x82z", " \x83\x82z", " \x83\x82Z "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.text;
    EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailing) << c.text;
    EXPECT_EQ(UpperCase(c.text), c.upper) << c.text;
  }
}

}  // namespace
}  // namespace kx
