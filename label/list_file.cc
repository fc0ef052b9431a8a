/*
 * Decodes a list file once, when it is opened, then serves it line by line from one position that
 * NextLine, FindLabelPitch and Rewind share, so finding the pitch uses up lines until Rewind is
 * called.
 */
#include "label/list_file.h"

#include "platform/text/text_charset.h"

namespace kx {

ListFile::ListFile(std::string_view bytes) : bytes_(TextDecoder(DetectTextCharset(bytes)).Decode(bytes)) {}

bool ListFile::NextLine(std::string* line) {
  line->clear();
  if (AtEnd()) return false;
  size_t end = bytes_.find('\n', pos_);
  // The next position is fixed before `end` steps back over a carriage return, and the rest of an
  // overlong line is skipped, not served as another line.
  size_t next = end == std::string::npos ? bytes_.size() : end + 1;
  if (end == std::string::npos) end = bytes_.size();
  if (end > pos_ && bytes_[end - 1] == '\r') --end;
  line->assign(bytes_, pos_, std::min(end - pos_, kMaxListLine));
  pos_ = next;
  return true;
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

int FindLabelPitch(ListFile& file) {
  std::string line;
  // Starting at -1 makes the counter the index of the line just read, so it ends as the pitch: in
  // A, B, blank, blank, C the last line has index 4.
  int counter = -1;
  do {
    if (!file.NextLine(&line)) return 0;
    if (++counter > 41) return 0;
  } while (!IsBlankLine(line));
  do {
    if (!file.NextLine(&line)) return 0;
    if (++counter > 42) return 0;
  } while (IsBlankLine(line));
  return counter;
}

}  // namespace kx
