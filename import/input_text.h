// The lines of an import file. A line ends with CR LF, LF alone or CR alone
// (the last as some older programs write); a UTF-8 byte-order mark opening
// the file is skipped, so a file holding nothing else has no line.
//
// The bytes of the lines are passed on as they stand: the reader of the
// records brings each value to code page 437 (TextDecoder) once it has
// taken the value apart, so that the signs around a number are looked at as
// written. A file is read as UTF-8 when it is valid UTF-8 and holds a
// multi-byte sequence, else as code page 437, whatever the locale; telling
// which takes a look at the whole file before its first record is read,
// since a file that turns out not to be UTF-8 on its last line is code page
// 437 from its first.
#ifndef KX_IMPORT_INPUT_TEXT_H_
#define KX_IMPORT_INPUT_TEXT_H_

#include <filesystem>
#include <string>

#include "platform/text/text_charset.h"
#include "platform/text/text_file_reader.h"

namespace kx {

// Where the lines of an import come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its end; false at the end. May throw FileError.
  virtual bool ReadLine(std::string* line) = 0;
};

// The lines of the input file.
class FileLineSource : public LineSource {
 public:
  explicit FileLineSource(const std::filesystem::path& path) {
    reader_.Open(path, TextFileOptions{.lone_cr_ends_line = true, .skip_byte_order_mark = true});
  }
  bool ReadLine(std::string* line) override { return reader_.ReadLine(line); }

 private:
  TextFileReader reader_;
};

// Reads every line of `input` (which is then at its end).
TextCharset DetectInputCharset(LineSource& input);

}  // namespace kx

#endif  // KX_IMPORT_INPUT_TEXT_H_
