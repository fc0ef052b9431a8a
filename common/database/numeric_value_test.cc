/*
 * Runs tables of texts through both readers; "2E3" and "1.5D2" appear in each, worth 2 and 1.5
 * without an exponent and 2000 and 150 with one.
 */
#include "common/database/numeric_value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kx {
namespace {

TEST(NumericValue, ReadsSignDigitsAndDecimalsOnly) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"  12.5", 12.5},   {"-3", -3},       {"+7.25x", 7.25}, {".5", 0.5},  {"5.", 5},
      {"abc", 0},         {"", 0},          {"-", 0},         {"12a3", 12},
      // No exponent: the letter ends the number.
      {"2E3", 2},         {"2e3", 2},       {"1.5D2", 1.5},   {"-7.5e2", -7.5}, {"2E", 2},
  };
  // Exact comparison works because the fractions used, such as 0.25 and 0.5, are exact in binary.
  for (const auto& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << c.text;
}

TEST(NumericValue, WithExponentForNumbersOfOtherPrograms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"2E3", 2000}, {"2e3", 2000}, {"1.5D2", 150}, {"-7.5e-1", -0.75}, {"2E", 2}, {"2E+", 2}, {"12.5", 12.5},
  };
  for (const auto& c : cases) EXPECT_EQ(NumericValueWithExponent(c.text), c.value) << c.text;
  // An exponent too large for a double gives infinity with the number's sign, not 0 or an error.
  EXPECT_EQ(NumericValueWithExponent("1e999"), HUGE_VAL);
  EXPECT_EQ(NumericValueWithExponent("-1e999"), -HUGE_VAL);
}

}  // namespace
}  // namespace kx
