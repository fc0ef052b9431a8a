// The character set of the text files made for people and other programs.
//
// Inside the system text is code page 437: the database files, the report
// formats and the printer's bytes stay so. The files written for people and
// other programs (the exports and the list files) follow the user's locale,
// as every text tool does: UTF-8 under a UTF-8 locale, code page 437 bytes
// under any other. The setting KX_CHARSET=CP437 or KX_CHARSET=UTF-8 takes
// the choice out of the locale's hands.
//
// Such text is laid out in code page 437, one byte a character, so that
// widths count characters, and encoded whole at the edge: only the bytes
// 128..255 change; control bytes (a backspace, CR, LF, a tab) and ASCII are
// written as they are, never as the glyphs the screen draws for them.
//
// Files that come from outside are read as UTF-8 when they are valid UTF-8
// and hold at least one multi-byte sequence (a byte-order mark skipped),
// else as code page 437, whatever the locale. A character the code page
// lacks becomes the transliteration glibc's iconv gives for it ("o" for
// "ø", "EUR" for the euro sign), or "?" where it has none, and is counted.
#ifndef KX_PLATFORM_TEXT_TEXT_CHARSET_H_
#define KX_PLATFORM_TEXT_TEXT_CHARSET_H_

#include <string>
#include <string_view>

#include "platform/text/utf8.h"

namespace kx {

enum class TextCharset { kCp437, kUtf8 };

// The choice of a run: the setting `kx_charset` (KX_CHARSET; null when not
// set) when it names one, else the locale's `codeset` (nl_langinfo).
TextCharset ChooseTextCharset(const char* kx_charset, const char* codeset);
// The same from the environment; takes LC_CTYPE from the environment.
TextCharset TextCharsetOfEnvironment();

// Code page 437 text as bytes of `charset`.
std::string EncodeText(std::string_view cp437, TextCharset charset);
// The same into `out` (replacing what it held), whose room is reused.
void EncodeTextInto(std::string_view cp437, TextCharset charset, std::string* out);

// Looks at a file's bytes, piece by piece, to tell which character set it
// is in. Pieces may split a multi-byte sequence anywhere.
class CharsetDetector {
 public:
  void Feed(std::string_view bytes);
  // kUtf8 when everything fed is valid UTF-8 with a multi-byte sequence.
  TextCharset Result() const;

 private:
  bool valid_ = true;
  bool multi_byte_ = false;
  Utf8Decoder utf8_;
};

TextCharset DetectTextCharset(std::string_view bytes);

// Turns text read in `charset` into code page 437, piece by piece (lines,
// or a whole file); a multi-byte sequence is never split between pieces
// that end at a line feed.
class TextDecoder {
 public:
  explicit TextDecoder(TextCharset charset);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  std::string Decode(std::string_view bytes);
  // Characters the code page lacks, replaced so far (each counts once,
  // whatever it became).
  int replaced() const { return replaced_; }

 private:
  std::string Replacement(std::string_view utf8);

  TextCharset charset_;
  bool at_start_ = true;
  int replaced_ = 0;
  void* iconv_ = nullptr;  // UTF-8 to CP437//TRANSLIT, opened on first need
  void* locale_ = nullptr;
};

}  // namespace kx

#endif  // KX_PLATFORM_TEXT_TEXT_CHARSET_H_
