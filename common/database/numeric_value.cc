/*
 * Copies the leading part of a text that forms a number into a string and has strtod convert just
 * that, so strtod never meets forms such as hexadecimal or "inf". Both public readers share this
 * scan and differ in whether an exponent may follow.
 */
#include "common/database/numeric_value.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace kx {

namespace {

double ReadNumber(std::string_view text, bool exponent_allowed) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.push_back(text[i++]);
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    number.push_back(text[i++]);
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    number.push_back(text[i++]);
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number.push_back(text[i++]);
      ++digits;
    }
  }
  // A lone sign or point counts as no number, whatever comes after it.
  if (digits == 0) return 0.0;
  if (exponent_allowed && i < text.size() &&
      (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // Looks ahead with its own index and adds the exponent only once a digit is found, so "2E+"
    // stays 2. A D is written as "e", the form strtod knows.
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
    size_t exp_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && exp_digits < 4) {
      exponent.push_back(text[j++]);
      ++exp_digits;
    }
    if (exp_digits > 0) number += exponent;
  }
  double v = std::strtod(number.c_str(), nullptr);
  // Not a NaN, given what was copied: a value that is not finite is an overflow and keeps its
  // sign.
  if (!std::isfinite(v)) return v > 0 ? HUGE_VAL : -HUGE_VAL;
  return v;
}

}  // namespace

double NumericValue(std::string_view text) { return ReadNumber(text, false); }

double NumericValueWithExponent(std::string_view text) { return ReadNumber(text, true); }

double RoundHalfAway(double value) { return std::round(value); }

std::string NumberText(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? "-" : " ") + digits;
}

std::string InlineNumber(long value) { return NumberText(value) + " "; }

}  // namespace kx
