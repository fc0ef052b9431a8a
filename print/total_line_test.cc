/*
 * Pins the fixed columns of a total line: a name cut or padded to fourteen characters, a
 * right-aligned figure with commas and two decimals, and a closing sign column.
 */
#include "print/total_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kx {
namespace {

// Sign and width must follow the rounded figure: -0.004 shows as 0.00 with no minus, and
// 99999999.999 becomes 100,000,000.00, fourteen characters for a column of thirteen, hence the
// asterisks.
TEST(TotalLine, NameValueAndSignColumns) {
  struct Case {
    const char* name;
    double value;
    const char* line;
  } cases[] = {
      {"AMOUNT#", 1234.5, "AMOUNT#             1,234.50 "},
      {"AMOUNT#", -1234.5, "AMOUNT#             1,234.50-"},
      {"AMOUNT#", 0, "AMOUNT#                 0.00 "},
      {"A", 0.004, "A                       0.00 "},
      {"negative that rounds to zero", -0.004, "negative that           0.00 "},
      {"ROUNDS", 2.345678, "ROUNDS                  2.35 "},
      {"THOUSAND", 999.999, "THOUSAND            1,000.00 "},
      {"MILLIONS", 1234567.891, "MILLIONS        1,234,567.89 "},
      {"WIDEST", 99999999.99, "WIDEST         99,999,999.99 "},
      {"WIDEST", -99999999.99, "WIDEST         99,999,999.99-"},
      {"TOO LARGE", 100000000, "TOO LARGE      ************* "},
      {"TOO LARGE", -1e12, "TOO LARGE      *************-"},
      {"ROUNDS UP", 99999999.999, "ROUNDS UP      ************* "},
      {"A NAME OF FOURTEEN+", 7, "A NAME OF FOUR          7.00 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TotalLine(c.name, c.value), c.line) << c.name << " " << c.value;
    // 14 for the name, 1 blank, 13 for the figure, 1 for the sign.
    EXPECT_EQ(TotalLine(c.name, c.value).size(), 29u);
  }
  EXPECT_EQ(TotalLine("X", std::numeric_limits<double>::infinity()), "X              ************* ");
  EXPECT_EQ(TotalLine("X", std::nan("")), "X              ************* ");
}

}  // namespace
}  // namespace kx
