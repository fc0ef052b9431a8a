// Strict UTF-8, one byte at a time: what typed keys, the line programs'
// input and the text files from outside are read with. Only the shortest
// form of each code point is UTF-8: overlong forms (C0 AF for "/"), the
// surrogates U+D800..U+DFFF, code points past U+10FFFF and continuation
// bytes with nothing to continue are broken input, never a character.
#ifndef KX_PLATFORM_TEXT_UTF8_H_
#define KX_PLATFORM_TEXT_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx {

class Utf8Decoder {
 public:
  enum class Step {
    kCharacter,  // the byte ends a character (an ASCII byte is one alone)
    kPartial,    // the byte opens or continues a sequence not yet whole
    // The byte opens no sequence, or does not continue the one held; the
    // sequence is dropped and the decoder is empty again. A byte that cut
    // a sequence short (pending() before it) may start one of its own.
    kBroken,
  };

  Step Feed(uint8_t byte) {
    if (needed_ == 0) return Start(byte);
    if (byte < lower_ || byte > upper_) {
      needed_ = 0;
      return Step::kBroken;
    }
    lower_ = 0x80;
    upper_ = 0xBF;
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    return --needed_ == 0 ? Step::kCharacter : Step::kPartial;
  }

  // The character of the last kCharacter.
  char32_t code_point() const { return code_point_; }
  // True while a sequence is open.
  bool pending() const { return needed_ > 0; }
  // Drops an open sequence.
  void Reset() { needed_ = 0; }

 private:
  Step Start(uint8_t lead) {
    code_point_ = lead;
    if (lead < 0x80) return Step::kCharacter;
    // The second byte's range rules out the overlong forms, the
    // surrogates and what lies past U+10FFFF.
    lower_ = 0x80;
    upper_ = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed_ = 1;
      code_point_ = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed_ = 2;
      code_point_ = lead & 0x0F;
      if (lead == 0xE0) lower_ = 0xA0;
      if (lead == 0xED) upper_ = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed_ = 3;
      code_point_ = lead & 0x07;
      if (lead == 0xF0) lower_ = 0x90;
      if (lead == 0xF4) upper_ = 0x8F;
    } else {
      return Step::kBroken;
    }
    return Step::kPartial;
  }

  char32_t code_point_ = 0;
  int needed_ = 0;         // continuation bytes still due
  uint8_t lower_ = 0x80;   // the range the next continuation byte must be in
  uint8_t upper_ = 0xBF;
};

// The length of the whole character at the start of `bytes` (1 for ASCII),
// with its code point in `*code_point`; 0 when `bytes` starts with broken
// or cut-off UTF-8.
inline size_t Utf8CharacterAt(std::string_view bytes, char32_t* code_point) {
  Utf8Decoder decoder;
  for (size_t i = 0; i < bytes.size(); ++i) {
    switch (decoder.Feed(static_cast<uint8_t>(bytes[i]))) {
      case Utf8Decoder::Step::kCharacter:
        *code_point = decoder.code_point();
        return i + 1;
      case Utf8Decoder::Step::kBroken:
        return 0;
      case Utf8Decoder::Step::kPartial:
        break;
    }
  }
  return 0;
}

}  // namespace kx

#endif  // KX_PLATFORM_TEXT_UTF8_H_
