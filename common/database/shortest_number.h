// Numbers written into interchange files: the shortest decimal text that
// reads back as the same double, with at most 16 significant digits, no
// blanks, a leading minus for negatives, no "0" before the point of a value
// below 1 in size and no trailing zeros after it: 12.5, .25, -3, 0.
//
// Values whose decimal exponent lies beyond what a field of 65 characters
// can spell out (above 10^65 or below 10^-65 in size) are written with an
// exponent, as 1.5E+300 or 2E-70; an overflowed value as the largest finite
// one of its sign.
#ifndef KX_COMMON_DATABASE_SHORTEST_NUMBER_H_
#define KX_COMMON_DATABASE_SHORTEST_NUMBER_H_

#include <string>

namespace kx {

inline constexpr int kMaxSignificantDigits = 16;

std::string ShortestNumber(double value);

}  // namespace kx

#endif  // KX_COMMON_DATABASE_SHORTEST_NUMBER_H_
