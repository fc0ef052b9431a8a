// The numeric value of a text, as every program reads numbers from field
// values, answers and stored lines: leading blanks are skipped; an optional
// sign, digits and an optional decimal point with digits follow; reading
// stops at the first character that does not fit; a text that does not begin
// with a number has the value 0. There is no exponent: "2E3" is worth 2.
#ifndef KX_COMMON_DATABASE_NUMERIC_VALUE_H_
#define KX_COMMON_DATABASE_NUMERIC_VALUE_H_

#include <string>
#include <string_view>

namespace kx {

double NumericValue(std::string_view text);
// The same, also taking an exponent (E or D, then an optional sign and
// digits) after the number: for numbers that other programs wrote, such as
// a number cell of a DIF file.
double NumericValueWithExponent(std::string_view text);

// Rounds to the nearest whole number, halves away from zero.
double RoundHalfAway(double value);

// A number as the programs write it inside a line: a blank in place of the
// plus sign, then the digits (" 25", "-3").
std::string NumberText(long value);
// The same with a blank after it, as an item of a printed line (" 25 ").
std::string InlineNumber(long value);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_NUMERIC_VALUE_H_
