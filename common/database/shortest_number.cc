/*
 * Turns a double into decimal text in two stages. ShortestNumber first settles NaN, infinity and
 * zero, then has Digits split the magnitude into bare digits and a decimal exponent. The exponent,
 * set against the digit count, then decides where the point goes, how many zeros are filled in, or
 * whether an exponent is written.
 */
#include "common/database/shortest_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace kx {

namespace {

constexpr int kLongestPlainExponent = 65;

// The significant digits of |value| (no trailing zeros) and its decimal
// exponent: value = d.ddd * 10^exponent.
void Digits(double value, std::string& digits, int& exponent) {
  char buf[64];
  // Shortest text that reads back exactly; it may need 17 digits, which is
  // one more than a number is written with.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = text.find('e');
  std::string mantissa(text.substr(0, e));
  mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
  // 0.1 + 0.2 takes 17 digits (30000000000000004); rounded to 16 it is a 3 and fifteen zeros,
  // which the loop below strips to "3". The exponent position is found afresh so that it belongs
  // to the rounded text.
  if (static_cast<int>(mantissa.size()) > kMaxSignificantDigits) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kMaxSignificantDigits - 1);
    text = std::string_view(buf, static_cast<size_t>(r.ptr - buf));
    e = text.find('e');
    mantissa.assign(text.substr(0, e));
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
  }
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  digits = mantissa;
  exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
}

}  // namespace

std::string ShortestNumber(double value) {
  if (std::isnan(value)) return "0";
  // Must come before Digits: to_chars spells an infinity "inf", which has no exponent part to
  // split off.
  if (std::isinf(value)) value = std::copysign(std::numeric_limits<double>::max(), value);
  if (value == 0) return "0";  // -0 too

  std::string digits;
  int exponent = 0;
  Digits(std::fabs(value), digits, exponent);
  const int n = static_cast<int>(digits.size());
  std::string out = value < 0 ? "-" : "";
  if (exponent > kLongestPlainExponent || exponent < -kLongestPlainExponent) {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    out += std::to_string(std::abs(exponent));
  } else if (exponent >= n - 1) {
    // 100 arrives as digits "1" with exponent 2, so two zeros are added.
    out += digits + std::string(static_cast<size_t>(exponent - (n - 1)), '0');
  } else if (exponent >= 0) {
    out += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
  } else {
    // .0125 arrives as digits "125" with exponent -2, so one zero follows the point.
    out += "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return out;
}

}  // namespace kx
