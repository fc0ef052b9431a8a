// Scrambling of protected databases. A database whose base name ends with
// "!" has every header line, index entry and data record scrambled with a
// key taken from its access code: only the first and last characters of the
// code count, and only through their sum. Each text is tied to a position
// (the header position for header lines, the index position for an entry,
// the data record number for a record), so equal texts at different places
// scramble differently.
//
// For every byte b of code 32 or more, in order:
//   step = (step + kStepAddend + F + L) & kStepMask     (step starts as
//          position ^ kPositionMask)
//   b = b + step, less 224 when that reaches 256.
// Bytes below 32 (line ends, NUL tails) are left alone and do not advance
// the step; bytes 32..255 are rotated within those 224 codes.
#ifndef KX_COMMON_DATABASE_SCRAMBLER_H_
#define KX_COMMON_DATABASE_SCRAMBLER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// The fixed values of the scrambler. They are part of the file format: every
// program of the system uses these, and changing one makes every protected
// database unreadable.
inline constexpr uint16_t kHeaderPosition = 0x4B58;
inline constexpr uint16_t kPositionMask = 0x5A3C;
inline constexpr uint16_t kStepAddend = 11;
inline constexpr uint16_t kStepMask = 0x7F;  // 2^7 - 1

// The step must stay a low-bit mask of at most 7 bits: the wrap rule (less
// 224 at 256) keeps a byte within 32..255 only while the step is below 224.
static_assert(kStepAddend > 0 && kStepAddend < 32);
static_assert(kStepMask <= 0x7F && (kStepMask & (kStepMask + 1)) == 0);

struct ScrambleKey {
  bool active = false;  // false: texts are stored as they are
  uint8_t first = 0;    // code of the access code's first character
  uint8_t last = 0;     // code of its last character
};

// The key of an access code; an empty code gives an inactive key.
ScrambleKey DeriveKey(std::string_view access_code);

void Scramble(char* text, size_t size, uint16_t position, const ScrambleKey& key);
void Unscramble(char* text, size_t size, uint16_t position, const ScrambleKey& key);
inline void Scramble(std::string& text, uint16_t position, const ScrambleKey& key) {
  Scramble(text.data(), text.size(), position, key);
}
inline void Unscramble(std::string& text, uint16_t position, const ScrambleKey& key) {
  Unscramble(text.data(), text.size(), position, key);
}

}  // namespace kx

#endif  // KX_COMMON_DATABASE_SCRAMBLER_H_
