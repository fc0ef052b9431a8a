// The sort key of a record. Keys compare as unsigned byte strings and all
// keys of a run have the same length L: the parts of the sort fields in the
// order they were chosen, then the data record number in two bytes, low byte
// first (so records whose parts are equal come in the order 256, 1, 257).
//
//   text part, w bytes:    the w record characters, a-z upper-cased (no
//                          other byte changes)
//   numeric part, 6 bytes: from the value's 4-byte single-precision layout
//                          m0 m1 m2 e (below)
//                            value >= 0:  1, e,       1, m2,       m1,       m0
//                            value <  0:  0, 256 - e, 0, 256 - m2, 255 - m1, 255 - m0
//   descending part:       every byte b replaced by 255 - b
//
// Single-precision layout: m0 the low mantissa byte, m1 the middle one, m2
// the sign in bit 7 and the top 7 mantissa bits below the implied leading 1,
// e the exponent with bias 128; the value is 0.1mmm... (base 2) * 2^(e - 128)
// and zero is four zero bytes. A negative value has all three mantissa bytes
// complemented, so that among negative numbers the larger magnitude always
// comes first.
#ifndef KX_SORT_SORT_KEY_H_
#define KX_SORT_SORT_KEY_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr int kMaxSortFields = 10;
inline constexpr int kNumericPartLength = 6;

struct SortField {
  int start = 1;   // 1-based position in the record of the first character used
  int width = 1;   // > 0: a text part of that many characters; < 0: a numeric
                   // part reading -width characters
  bool ascending = true;
  bool operator==(const SortField&) const = default;
};

inline int PartLength(const SortField& f) { return f.width < 0 ? kNumericPartLength : f.width; }
// The length of every key built from these fields (parts and record number).
int KeyLength(const std::vector<SortField>& fields);

// The 4-byte layout {m0, m1, m2, e} of the single-precision value nearest to
// `value`. Magnitudes too large for it take the largest one, too small ones
// become zero.
std::array<uint8_t, 4> SingleLayout(double value);
// The 6 ascending bytes of a numeric part.
std::array<uint8_t, 6> NumericPart(double value);

// Builds the key of data record `record_number` into `out` (KeyLength bytes).
// `record` is the record's L characters; a part reaching past them reads
// blanks, so every key has the same length.
void BuildKey(std::string_view record, const std::vector<SortField>& fields, int record_number, char* out);

// The data record number in a key's last two bytes.
inline int KeyRecordNumber(const char* key, int key_length) {
  return static_cast<unsigned char>(key[key_length - 2]) + 256 * static_cast<unsigned char>(key[key_length - 1]);
}

}  // namespace kx

#endif  // KX_SORT_SORT_KEY_H_
