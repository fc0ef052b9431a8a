#include "platform/text/text_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace kx {

namespace {

bool SameName(const char* a, const char* b) { return a != nullptr && ::strcasecmp(a, b) == 0; }

// A replacement fit to stand in a record: no control bytes.
bool Printable(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char b : text) {
    if (b < 32 || b == 127) return false;
  }
  return true;
}

}  // namespace

TextCharset ChooseTextCharset(const char* kx_charset, const char* codeset) {
  if (SameName(kx_charset, "UTF-8") || SameName(kx_charset, "UTF8")) return TextCharset::kUtf8;
  if (SameName(kx_charset, "CP437")) return TextCharset::kCp437;
  return SameName(codeset, "UTF-8") ? TextCharset::kUtf8 : TextCharset::kCp437;
}

TextCharset TextCharsetOfEnvironment() {
  // Only the character type: the rest of the locale would change how the
  // programs read and write numbers.
  std::setlocale(LC_CTYPE, "");
  return ChooseTextCharset(std::getenv("KX_CHARSET"), nl_langinfo(CODESET));
}

std::string EncodeText(std::string_view cp437, TextCharset charset) {
  std::string out;
  EncodeTextInto(cp437, charset, &out);
  return out;
}

void EncodeTextInto(std::string_view cp437, TextCharset charset, std::string* out) {
  if (charset == TextCharset::kCp437) {
    out->assign(cp437);
    return;
  }
  out->clear();
  out->reserve(cp437.size() + cp437.size() / 8);
  // ASCII runs are copied whole; only the upper half is looked up.
  size_t i = 0;
  while (i < cp437.size()) {
    size_t run = i;
    while (run < cp437.size() && static_cast<unsigned char>(cp437[run]) < 128) ++run;
    out->append(cp437.data() + i, run - i);
    if (run == cp437.size()) break;
    AppendUtf8(*out, Cp437ToUnicode(static_cast<unsigned char>(cp437[run])));
    i = run + 1;
  }
}

void CharsetDetector::Feed(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (!valid_) return;
    // Between sequences, ASCII passes eight bytes at a time.
    if (!utf8_.pending()) {
      uint64_t word;
      while (i + 8 <= bytes.size()) {
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        i += 8;
      }
      while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
      if (i == bytes.size()) return;
    }
    switch (utf8_.Feed(static_cast<uint8_t>(bytes[i++]))) {
      case Utf8Decoder::Step::kBroken:
        valid_ = false;
        return;
      case Utf8Decoder::Step::kPartial:
        multi_byte_ = true;
        break;
      case Utf8Decoder::Step::kCharacter:
        break;
    }
  }
}

TextCharset CharsetDetector::Result() const {
  return valid_ && multi_byte_ && !utf8_.pending() ? TextCharset::kUtf8 : TextCharset::kCp437;
}

TextCharset DetectTextCharset(std::string_view bytes) {
  CharsetDetector detector;
  detector.Feed(bytes);
  return detector.Result();
}

TextDecoder::TextDecoder(TextCharset charset) : charset_(charset) {}

TextDecoder::~TextDecoder() {
  if (iconv_ != nullptr) ::iconv_close(static_cast<iconv_t>(iconv_));
  if (locale_ != nullptr) ::freelocale(static_cast<locale_t>(locale_));
}

std::string TextDecoder::Decode(std::string_view bytes) {
  if (charset_ == TextCharset::kCp437) return std::string(bytes);
  if (at_start_) {
    at_start_ = false;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  }
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t code_point;
    const size_t length = Utf8CharacterAt(bytes.substr(i), &code_point);
    if (length == 0) {
      // Not UTF-8 after all (the file changed since it was looked at): the
      // byte cannot be read as a character.
      out.push_back('?');
      ++replaced_;
      ++i;
      continue;
    }
    const std::string_view sequence = bytes.substr(i, length);
    i += length;
    // Only the code page's own characters 128..255: a glyph the screen
    // draws for a control byte (a bullet for 7) stands for no character.
    const int byte = UnicodeToCp437(code_point);
    if (byte >= 128) {
      out.push_back(static_cast<char>(byte));
    } else {
      out += Replacement(sequence);
      ++replaced_;
    }
  }
  return out;
}

std::string TextDecoder::Replacement(std::string_view utf8) {
  // Transliteration follows the LC_CTYPE locale; the C.UTF-8 locale's own
  // is the same whatever the user's locale, so an import reads alike
  // everywhere.
  if (locale_ == nullptr) locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t previous = locale_ != nullptr ? ::uselocale(static_cast<locale_t>(locale_)) : nullptr;
  if (iconv_ == nullptr) {
    iconv_t cd = ::iconv_open("CP437//TRANSLIT", "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_ = cd;
  }
  std::string result;
  if (iconv_ != nullptr) {
    iconv_t cd = static_cast<iconv_t>(iconv_);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in(utf8);
    char out[32];
    char* in_pos = in.data();
    size_t in_left = in.size();
    char* out_pos = out;
    size_t out_left = sizeof out;
    if (::iconv(cd, &in_pos, &in_left, &out_pos, &out_left) != static_cast<size_t>(-1) && in_left == 0) {
      result.assign(out, static_cast<size_t>(out_pos - out));
    }
  }
  if (previous != nullptr) ::uselocale(previous);
  return Printable(result) ? result : "?";
}

}  // namespace kx
