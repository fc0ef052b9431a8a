#include "print/total_line.h"

#include <cmath>
#include <cstdio>

namespace kx {

namespace {

constexpr size_t kIntegerPositions = 10;

// The value's digits in the value positions, or asterisks when they do not fit.
std::string ValueText(double magnitude) {
  const std::string stars(kTotalValueWidth, '*');
  // Anything at or above this has more than eight digits before the point.
  if (!std::isfinite(magnitude) || magnitude >= 99999999.995) return stars;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", magnitude);
  const std::string digits(buffer);
  const size_t point = digits.find('.');
  std::string integer;
  for (size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) integer.push_back(',');
    integer.push_back(digits[i]);
  }
  if (integer.size() > kIntegerPositions) return stars;
  return std::string(kIntegerPositions - integer.size(), ' ') + integer + digits.substr(point);
}

}  // namespace

std::string TotalLine(std::string_view name, double value) {
  std::string line(name.substr(0, kTotalNameWidth));
  line.resize(kTotalNameWidth, ' ');
  line.push_back(' ');
  // The sign goes with the value as written: a value that rounds to 0.00
  // carries none.
  const std::string text = ValueText(std::fabs(value));
  const bool negative = value < 0 && text.find_first_of("123456789*") != std::string::npos;
  line += text;
  line.push_back(negative ? '-' : ' ');
  return line;
}

}  // namespace kx
