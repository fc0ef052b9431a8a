#include "import/input_text.h"

namespace kx {

TextCharset DetectInputCharset(LineSource& input) {
  CharsetDetector detector;
  std::string line;
  // A line end is ASCII and can stand inside no multi-byte sequence, so
  // the lines with "\n" after each tell what the file's bytes tell.
  while (input.ReadLine(&line)) {
    detector.Feed(line);
    detector.Feed("\n");
  }
  return detector.Result();
}

bool DecodedLineSource::ReadLine(std::string* line) {
  if (!input_.ReadLine(&raw_)) return false;
  ++lines_;
  const int before = decoder_.replaced();
  *line = decoder_.Decode(raw_);
  if (first_replaced_line_ == 0 && decoder_.replaced() > before) first_replaced_line_ = lines_;
  return true;
}

}  // namespace kx
