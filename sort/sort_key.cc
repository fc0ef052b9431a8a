/*
 * Builds keys that a plain unsigned byte comparison puts in sort order. BuildKey writes one part
 * per field, passing numeric text through NumericPart and SingleLayout, and ends with the record
 * number. KeyLength must count exactly the bytes BuildKey writes, since callers size the buffer
 * from it.
 */
#include "sort/sort_key.h"

#include <cmath>

#include "common/database/numeric_value.h"

namespace kx {

int KeyLength(const std::vector<SortField>& fields) {
  int length = 2;
  for (const SortField& f : fields) length += PartLength(f);
  return length;
}

std::array<uint8_t, 4> SingleLayout(double value) {
  if (value == 0.0 || std::isnan(value)) return {0, 0, 0, 0};
  const bool negative = value < 0;
  int exponent = 0;
  // |value| = fraction * 2^exponent with fraction in [0.5, 1): the layout's
  // 0.1mmm... form. Rounding the fraction to 24 bits (to nearest, ties to
  // even) gives the nearest single-precision value.
  double fraction = std::isinf(value) ? 1.0 : std::frexp(std::fabs(value), &exponent);
  double mantissa = std::nearbyint(std::ldexp(fraction, 24));
  // Rounding can carry up to 2^24, which no longer fits 24 bits; half of that with the exponent
  // one higher is the same value.
  if (mantissa >= 16777216.0) {
    mantissa = 8388608.0;
    ++exponent;
  }
  int e = exponent + 128;
  if (e < 1) return {0, 0, 0, 0};
  // Infinity needs its own test because its exponent was left at 0, giving e = 128.
  if (e > 255 || std::isinf(value)) {
    e = 255;
    mantissa = 16777215.0;
  }
  // The mask drops the implied leading 1 and the sign takes its bit. For 1.0 the fraction is 0.5
  // and the exponent 1, so the result is 0, 0, 0, 129.
  uint32_t m = static_cast<uint32_t>(mantissa);
  return {static_cast<uint8_t>(m & 0xFF), static_cast<uint8_t>((m >> 8) & 0xFF),
          static_cast<uint8_t>(((m >> 16) & 0x7F) | (negative ? 0x80 : 0)), static_cast<uint8_t>(e)};
}

std::array<uint8_t, 6> NumericPart(double value) {
  auto [m0, m1, m2, e] = SingleLayout(value);
  // Zero gives 1, 0, 1, 0, 0, 0, after every negative value. Below, -1 starts 0, 127 and -2 starts
  // 0, 126, so -2 comes first. A negative value has e >= 1 and m2 >= 128, so both differences from
  // 256 fit a byte.
  if ((m2 & 0x80) == 0) return {1, e, 1, m2, m1, m0};
  return {0, static_cast<uint8_t>(256 - e), 0, static_cast<uint8_t>(256 - m2), static_cast<uint8_t>(255 - m1),
          static_cast<uint8_t>(255 - m0)};
}

void BuildKey(std::string_view record, const std::vector<SortField>& fields, int record_number, char* out) {
  char* p = out;
  for (const SortField& f : fields) {
    const size_t from = static_cast<size_t>(f.start > 0 ? f.start - 1 : 0);
    const size_t count = static_cast<size_t>(f.width < 0 ? -f.width : f.width);
    char* part = p;
    if (f.width < 0) {
      // substr throws when the start lies beyond the record, hence the empty text.
      std::string_view text = from < record.size() ? record.substr(from, count) : std::string_view();
      std::array<uint8_t, 6> bytes = NumericPart(NumericValue(text));
      for (uint8_t b : bytes) *p++ = static_cast<char>(b);
    } else {
      for (size_t i = 0; i < count; ++i) {
        char c = from + i < record.size() ? record[from + i] : ' ';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        *p++ = c;
      }
    }
    // Inverts this part alone, once it is complete. The record number added after the loop stays
    // as it is, so ties come in the same order in either direction.
    if (!f.ascending) {
      for (char* q = part; q < p; ++q) *q = static_cast<char>(255 - static_cast<unsigned char>(*q));
    }
  }
  *p++ = static_cast<char>(record_number & 0xFF);
  *p++ = static_cast<char>((record_number >> 8) & 0xFF);
}

}  // namespace kx
