// Turns the bytes a terminal sends for key presses (UTF-8 text and escape
// sequences of the xterm, VT/rxvt and Linux console kinds) into the PC key
// codes the programs read: an ordinary key is its code page 437 code, an
// extended key is 0 followed by its scan code.
//
// The decoder never reads the clock. A lone Escape looks like the start of a
// sequence, so the caller waits a short while after it and calls Flush when
// no byte followed.
#ifndef KX_PLATFORM_TERMINAL_KEY_DECODER_H_
#define KX_PLATFORM_TERMINAL_KEY_DECODER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/utf8.h"

namespace kx {

// Stands in the decoded codes for input that is no key the programs know
// (unknown sequences, characters outside the code page, broken UTF-8): the
// console beeps for it.
constexpr int kKeyBeep = -2;

class KeyDecoder {
 public:
  // Takes one byte; returns the codes it completes, none while a sequence
  // is still open.
  std::vector<int> Feed(uint8_t byte);

  // No byte came within the escape delay: a held Escape is the Escape key,
  // anything else unfinished is a beep.
  std::vector<int> Flush();

  // True while bytes are held waiting for the rest of a sequence.
  bool pending() const { return !held_.empty(); }

 private:
  void Start(uint8_t byte, std::vector<int>* out);
  void ContinueEscape(uint8_t byte, std::vector<int>* out);
  void ContinueUtf8(uint8_t byte, std::vector<int>* out);

  std::string held_;
  Utf8Decoder utf8_;  // while held_ is a character's first bytes
  // Set when a sequence ran past the longest one worth holding: its bytes
  // are dropped until its final byte ends it with a single beep.
  bool overlong_ = false;
};

}  // namespace kx

#endif  // KX_PLATFORM_TERMINAL_KEY_DECODER_H_
