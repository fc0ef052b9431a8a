// A text file read line by line, for input files written by other programs.
// A line ends with a line feed; a carriage return just before it belongs to
// the line end (CR LF and LF alone both end a line), as does a carriage
// return that closes the file. With `lone_cr_ends_line` a carriage return
// alone ends a line as well (CR LF is still one line end), as in the files
// of programs that end their lines with CR only. The last line counts
// without an end. Lines are read whole, however long: the file is read in
// large blocks, and a line is as long as memory allows.
#ifndef KX_PLATFORM_TEXT_TEXT_FILE_READER_H_
#define KX_PLATFORM_TEXT_TEXT_FILE_READER_H_

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

struct TextFileOptions {
  bool lone_cr_ends_line = false;
  // A UTF-8 byte-order mark (EF BB BF) opening the file is no text: a file
  // of nothing else has no line at all.
  bool skip_byte_order_mark = false;
};

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens an existing regular file for reading. Throws FileError (53 when
  // missing, 75 for a link, a FIFO, a device or a folder).
  void Open(const std::filesystem::path& path, TextFileOptions options = {});
  bool is_open() const { return fd_ >= 0; }
  // The next line without its end; false at the end of the file. Throws
  // FileError when the file cannot be read.
  bool ReadLine(std::string* line);
  void Close();

 private:
  // Reads the next block; false at the end of the file.
  bool Fill();

  int fd_ = -1;
  TextFileOptions options_;
  bool at_start_ = false;   // the byte-order mark is still to be looked for
  bool skip_lf_ = false;    // a CR ended the last line: an LF next is its end too
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

}  // namespace kx

#endif  // KX_PLATFORM_TEXT_TEXT_FILE_READER_H_
