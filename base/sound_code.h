// The four-character sound code used by the FIN command's "?" searches, so
// that names spelt differently but sounding alike are found together.
//
// The code is the text's first character (whatever it is; a blank for an
// empty text) followed by up to three digits from the letter table
//   0: A E H I O U W Y   1: B F P V   2: C G J K Q S X Z
//   3: D T   4: L   5: M N   6: R
// taken from the following letters. Other characters are skipped, digit 0 is
// never written, and a digit equal to the last one written is skipped too
// (the last digit starts as 0 and letters of digit 0 do not reset it; the
// first character's own digit is not remembered). Short codes are filled out
// with "0": SMITH and SMYTH give S530, SCOTT S230, ABAB A100.
#ifndef KX_BASE_SOUND_CODE_H_
#define KX_BASE_SOUND_CODE_H_

#include <string>
#include <string_view>

namespace kx {

// The code of an upper-case text (lower-case letters count as non-letters).
std::string SoundCode(std::string_view text);

}  // namespace kx

#endif  // KX_BASE_SOUND_CODE_H_
