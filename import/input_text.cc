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

}  // namespace kx
