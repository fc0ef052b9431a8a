// The lines of an import file as code page 437 text. A file is read as
// UTF-8 when it is valid UTF-8 and holds a multi-byte sequence, else as
// code page 437, whatever the locale; telling which takes a look at the
// whole file before its first record is read, since a file that turns out
// not to be UTF-8 on its last line is code page 437 from its first. The
// characters code page 437 lacks are replaced (see TextDecoder), counted,
// and the line of the first one kept, so the user can be told.
#ifndef KX_IMPORT_INPUT_TEXT_H_
#define KX_IMPORT_INPUT_TEXT_H_

#include <string>

#include "import/import_reader.h"
#include "platform/text_charset.h"

namespace kx {

// Reads every line of `input` (which is then at its end).
TextCharset DetectInputCharset(LineSource& input);

class DecodedLineSource : public LineSource {
 public:
  DecodedLineSource(LineSource& input, TextCharset charset) : input_(input), decoder_(charset) {}
  bool ReadLine(std::string* line) override;

  int replaced() const { return decoder_.replaced(); }
  // The line (from 1) of the first replaced character; 0 when none.
  long first_replaced_line() const { return first_replaced_line_; }

 private:
  LineSource& input_;
  TextDecoder decoder_;
  std::string raw_;
  long lines_ = 0;
  long first_replaced_line_ = 0;
};

}  // namespace kx

#endif  // KX_IMPORT_INPUT_TEXT_H_
