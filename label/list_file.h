// A labels list file read line by line: lines end with carriage return and
// line feed (a line feed alone ends one too), and a line longer than 255
// characters is cut there, as the label printer keeps at most that much of
// a line. The file is read whole when opened and can be read again from its
// start. A list file written under a UTF-8 locale is UTF-8; it is read as
// code page 437 text like any other, so every width counts characters.
#ifndef KX_LABEL_LIST_FILE_H_
#define KX_LABEL_LIST_FILE_H_

#include <string>
#include <string_view>

namespace kx {

inline constexpr size_t kMaxListLine = 255;

class ListFile {
 public:
  explicit ListFile(std::string_view bytes);

  bool AtEnd() const { return pos_ >= bytes_.size(); }
  // The next line without its line end; false at the end of the file.
  bool NextLine(std::string* line);
  void Rewind() { pos_ = 0; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// Empty, or blanks only.
bool IsBlankLine(std::string_view line);

// The lines from the top of one label to the top of the next, found from
// the file: the non-blank lines of the first label, then the blank lines
// after them, up to the first line of the second label. 0 when it cannot be
// found (the file ends first, or the label would be taller than 42 lines).
int FindLabelPitch(ListFile& file);

}  // namespace kx

#endif  // KX_LABEL_LIST_FILE_H_
