/*
 * Turns an access code into a key and rotates the bytes of a text in place. Both directions skip
 * the same bytes before advancing the step, so they run through one step sequence. Unscramble
 * therefore restores a text when given the position and key that Scramble had.
 */
#include "common/database/scrambler.h"

namespace kx {

ScrambleKey DeriveKey(std::string_view access_code) {
  ScrambleKey key;
  if (access_code.empty()) return key;
  key.active = true;
  key.first = static_cast<uint8_t>(access_code.front());
  key.last = static_cast<uint8_t>(access_code.back());
  return key;
}

namespace {

inline uint16_t StepIncrement(const ScrambleKey& key) {
  return static_cast<uint16_t>(kStepAddend + key.first + key.last);
}

}  // namespace

void Scramble(char* text, size_t size, uint16_t position, const ScrambleKey& key) {
  if (!key.active) return;
  uint16_t step = position ^ kPositionMask;
  const uint16_t increment = StepIncrement(key);
  for (size_t i = 0; i < size; ++i) {
    unsigned b = static_cast<unsigned char>(text[i]);
    if (b < 32) continue;
    step = static_cast<uint16_t>((step + increment) & kStepMask);
    b += step;
    if (b >= 256) b -= 224;
    text[i] = static_cast<char>(b);
  }
}

void Unscramble(char* text, size_t size, uint16_t position, const ScrambleKey& key) {
  if (!key.active) return;
  uint16_t step = position ^ kPositionMask;
  const uint16_t increment = StepIncrement(key);
  for (size_t i = 0; i < size; ++i) {
    // Signed, unlike in Scramble, because the subtraction can pass zero: 200 with step 100 is
    // stored as 76, and 76 - 100 = -24 wraps back to 200.
    int b = static_cast<unsigned char>(text[i]);
    if (b < 32) continue;
    step = static_cast<uint16_t>((step + increment) & kStepMask);
    b -= step;
    if (b < 32) b += 224;
    text[i] = static_cast<char>(b);
  }
}

}  // namespace kx
