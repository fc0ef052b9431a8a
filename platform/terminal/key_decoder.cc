#include "platform/terminal/key_decoder.h"

#include <string_view>

#include "platform/terminal/console.h"
#include "platform/text/cp437.h"

namespace kx {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kScanUp = 72;
constexpr int kScanDown = 80;

// Longer sequences are no key we know; holding them unbounded would let a
// stream of parameter bytes grow memory for ever.
constexpr size_t kMaxHeld = 16;

void Extended(int scan, std::vector<int>* out) {
  out->push_back(0);
  out->push_back(scan);
}

bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameterOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }

bool ArrowKey(uint8_t final_byte, std::vector<int>* out) {
  switch (final_byte) {
    case 'A': Extended(kScanUp, out); return true;
    case 'B': Extended(kScanDown, out); return true;
    case 'C': Extended(scan::kRight, out); return true;
    case 'D': Extended(scan::kLeft, out); return true;
    default: return false;
  }
}

// F1..F4 as P..S (xterm's SS3 form, and CSI with no parameter).
bool PfKey(uint8_t final_byte, std::vector<int>* out) {
  if (final_byte < 'P' || final_byte > 'S') return false;
  Extended(scan::kF1 + (final_byte - 'P'), out);
  return true;
}

// ESC O <final>: also the numeric keypad when the terminal was left in
// application keypad mode.
void DecodeSs3(std::string_view params, uint8_t final_byte, std::vector<int>* out) {
  // A parameter here is a modifier (Shift+F1 as ESC O 2 P): not our key.
  if (!params.empty()) return out->push_back(kKeyBeep);
  if (ArrowKey(final_byte, out) || PfKey(final_byte, out)) return;
  if (final_byte == 'M') return out->push_back(kKeyEnter);
  if (final_byte >= 'p' && final_byte <= 'y') return out->push_back('0' + (final_byte - 'p'));
  if (final_byte >= 'j' && final_byte <= 'o') return out->push_back("*+,-./"[final_byte - 'j']);
  out->push_back(kKeyBeep);
}

// ESC [ <number> ~ for the editing and function keys.
void DecodeTildeKey(int number, std::vector<int>* out) {
  if (number == 3) return out->push_back(kKeyBackspace);  // Delete
  if (number >= 11 && number <= 15) return Extended(scan::kF1 + (number - 11), out);
  if (number >= 17 && number <= 21) return Extended(scan::kF1 + 5 + (number - 17), out);
  if (number == 24) return out->push_back(kKeyQuickLabel);  // F12
  out->push_back(kKeyBeep);
}

void DecodeCsi(std::string_view params, uint8_t final_byte, std::vector<int>* out) {
  // "1" is the explicit form of "no modifier"; anything else (1;5C for
  // Ctrl+Right) is a modified key, which the programs do not have.
  bool plain = params.empty() || params == "1";
  if (final_byte == '~') {
    if (params.empty() || params.size() > 3) return out->push_back(kKeyBeep);
    int number = 0;
    for (char c : params) {
      if (c < '0' || c > '9') return out->push_back(kKeyBeep);
      number = number * 10 + (c - '0');
    }
    return DecodeTildeKey(number, out);
  }
  if (plain && (ArrowKey(final_byte, out) || PfKey(final_byte, out))) return;
  out->push_back(kKeyBeep);
}

// The Linux console's F1..F5: ESC [ [ A..E.
void DecodeLinuxFunctionKey(uint8_t final_byte, std::vector<int>* out) {
  if (final_byte >= 'A' && final_byte <= 'E') return Extended(scan::kF1 + (final_byte - 'A'), out);
  out->push_back(kKeyBeep);
}

void EmitCharacter(char32_t code_point, std::vector<int>* out) {
  // Code 255 is the quick-label key to the programs; a no-break space
  // (easily typed by accident on some keyboards) is taken as a space.
  if (code_point == 0xA0) return out->push_back(' ');
  int byte = UnicodeToCp437(code_point);
  // Glyphs of the control codes (an arrow typed as U+2190 is byte 27)
  // would reach the programs as Escape, Enter and the like.
  if (byte < 0x20 || byte == 0x7F) return out->push_back(kKeyBeep);
  out->push_back(byte);
}

}  // namespace

std::vector<int> KeyDecoder::Feed(uint8_t byte) {
  std::vector<int> out;
  if (held_.empty()) {
    Start(byte, &out);
  } else if (static_cast<uint8_t>(held_[0]) == kEsc) {
    ContinueEscape(byte, &out);
  } else {
    ContinueUtf8(byte, &out);
  }
  return out;
}

std::vector<int> KeyDecoder::Flush() {
  std::vector<int> out;
  if (held_.empty()) return out;
  out.push_back(held_.size() == 1 && static_cast<uint8_t>(held_[0]) == kEsc ? kKeyEscape : kKeyBeep);
  held_.clear();
  overlong_ = false;
  utf8_.Reset();
  return out;
}

void KeyDecoder::Start(uint8_t byte, std::vector<int>* out) {
  if (byte == kEsc) {
    held_.push_back(static_cast<char>(byte));
    return;
  }
  if (byte >= 0x80) {
    // A byte that opens no UTF-8 sequence is no key.
    if (utf8_.Feed(byte) == Utf8Decoder::Step::kPartial) {
      held_.push_back(static_cast<char>(byte));
    } else {
      out->push_back(kKeyBeep);
    }
    return;
  }
  switch (byte) {
    case 0x7F:
    case 0x08:
      return out->push_back(kKeyBackspace);
    case 0x0D:
    case 0x0A:
      return out->push_back(kKeyEnter);
    case 0x00:
      // Ctrl+Space sends 0, which the programs would take for the start of
      // an extended key.
      return out->push_back(kKeyBeep);
    default:
      break;
  }
  // Other control bytes are Ctrl+letter keys and pass as they are.
  out->push_back(byte);
}

void KeyDecoder::ContinueEscape(uint8_t byte, std::vector<int>* out) {
  if (held_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      held_.push_back(static_cast<char>(byte));
    } else if (byte >= '1' && byte <= '9') {
      held_.clear();
      Extended(scan::kAlt1 + (byte - '1'), out);
    } else if (byte == '0') {
      held_.clear();
      Extended(scan::kAlt0, out);
    } else if (byte == kEsc) {
      // Escape pressed twice: the first is whole, the second may yet
      // start a sequence.
      out->push_back(kKeyEscape);
    } else {
      // Alt with some other key, which the programs do not have. A
      // non-ASCII byte starts a character of its own.
      held_.clear();
      out->push_back(kKeyBeep);
      if (byte >= 0x80) Start(byte, out);
    }
    return;
  }

  // In a CSI (ESC [) or SS3 (ESC O) sequence.
  bool linux_function_key = held_ == "\x1b[[";
  if (held_ == "\x1b[" && byte == '[') {
    held_.push_back('[');
    return;
  }
  if (!linux_function_key && IsParameterOrIntermediate(byte)) {
    if (held_.size() < kMaxHeld) {
      held_.push_back(static_cast<char>(byte));
    } else {
      overlong_ = true;
    }
    return;
  }
  if (!IsFinalByte(byte)) {
    // A control or non-ASCII byte cannot be inside a sequence: the one
    // held is broken, and the byte starts afresh.
    held_.clear();
    overlong_ = false;
    out->push_back(kKeyBeep);
    Start(byte, out);
    return;
  }
  std::string sequence;
  sequence.swap(held_);
  bool overlong = overlong_;
  overlong_ = false;
  if (overlong) return out->push_back(kKeyBeep);
  if (linux_function_key) return DecodeLinuxFunctionKey(byte, out);
  std::string_view params = std::string_view(sequence).substr(2);
  if (sequence[1] == 'O') return DecodeSs3(params, byte, out);
  DecodeCsi(params, byte, out);
}

void KeyDecoder::ContinueUtf8(uint8_t byte, std::vector<int>* out) {
  switch (utf8_.Feed(byte)) {
    case Utf8Decoder::Step::kPartial:
      held_.push_back(static_cast<char>(byte));
      return;
    case Utf8Decoder::Step::kCharacter:
      held_.clear();
      return EmitCharacter(utf8_.code_point(), out);
    case Utf8Decoder::Step::kBroken:
      // A truncated character counts as one fault; the byte that cut it
      // short is read on its own.
      held_.clear();
      out->push_back(kKeyBeep);
      Start(byte, out);
      return;
  }
}

}  // namespace kx
