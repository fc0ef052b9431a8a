#include "common/database/shortest_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "common/database/numeric_value.h"

namespace kx {
namespace {

TEST(ShortestNumber, WritesTheShortestDecimalForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {12.5, "12.5"},
      {0.25, ".25"},
      {-3, "-3"},
      {-0.5, "-.5"},
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {0.1, ".1"},
      {1e3, "1000"},
      {0.0125, ".0125"},
      {-1234.5678, "-1234.5678"},
      {123456789.125, "123456789.125"},
      // A value that needs 17 digits to read back is cut to 16.
      {0.1 + 0.2, ".3"},
      {1234567890123456789.0, "1234567890123457000"},
      {99999999999999999.0, "100000000000000000"},
      // Past what a field can spell out: an exponent.
      {1e300, "1E+300"},
      {-1.5e300, "-1.5E+300"},
      {2e-70, "2E-70"},
      {HUGE_VAL, "1.797693134862316E+308"},
      {-HUGE_VAL, "-1.797693134862316E+308"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortestNumber(c.value), c.text) << c.value;
  }
  // The longest numbers still spelled out in full.
  EXPECT_EQ(ShortestNumber(1e65), "1" + std::string(65, '0'));
  EXPECT_EQ(ShortestNumber(1e-65), "." + std::string(64, '0') + "1");
}

// Every number written reads back as the value it was written from, within
// the 16 digits kept.
TEST(ShortestNumber, ReadsBackAsTheSameValue) {
  std::srand(7);
  for (int i = 0; i < 2000; ++i) {
    const double value = (std::rand() - RAND_MAX / 2) / std::pow(10.0, std::rand() % 12);
    const std::string text = ShortestNumber(value);
    const double back = NumericValue(text);
    EXPECT_NEAR(back, value, std::fabs(value) * 1e-15) << text;
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.substr(0, 2), "0.") << text;
  }
}

}  // namespace
}  // namespace kx
