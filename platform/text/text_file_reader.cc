/*
 * Reads a text file line by line through one block buffer. The bytes from pos_ to end_ are not yet
 * handed out; ReadLine takes lines from them and calls Fill only once they are used up, since Fill
 * overwrites the buffer from its start. A line may span blocks, its pieces gathered in the
 * caller's string.
 */
#include "platform/text/text_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/file_error.h"
#include "platform/files/regular_file.h"

namespace kx {

namespace {
constexpr size_t kBlockSize = 1 << 16;

// The first line end in `n` bytes: an LF, or with `lone_cr` a CR too.
const char* FindLineEnd(const char* start, size_t n, bool lone_cr) {
  const char* lf = static_cast<const char*>(std::memchr(start, '\n', n));
  if (!lone_cr) return lf;
  // The search for a CR stops at the LF, so the earlier of the two wins: in "a\rb\n" it is the CR
  // at offset 1.
  const char* cr = static_cast<const char*>(std::memchr(start, '\r', lf == nullptr ? n : static_cast<size_t>(lf - start)));
  return cr != nullptr ? cr : lf;
}

}  // namespace

TextFileReader::~TextFileReader() { Close(); }

void TextFileReader::Open(const std::filesystem::path& path, TextFileOptions options) {
  Close();
  fd_ = OpenRegularFile(path, O_RDONLY);
  options_ = options;
  at_start_ = options.skip_byte_order_mark;
  skip_lf_ = false;
  buffer_.resize(kBlockSize);
  pos_ = end_ = 0;
}

void TextFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = end_ = 0;
}

bool TextFileReader::Fill() {
  if (fd_ < 0) throw FileError(err::kBadFileNumber);
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileErrorFromErrno(errno));
    }
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    if (at_start_) {
      at_start_ = false;
      if (end_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
      // A block holding nothing but the mark is not the end of the file, so another read decides.
      if (pos_ == end_) continue;
    }
    return n > 0;
  }
}

bool TextFileReader::ReadLine(std::string* line) {
  line->clear();
  for (;;) {
    if (pos_ == end_ && !Fill()) break;
    // A CR ended the line before, and its LF may arrive only with the next block; dropping it here
    // makes CR LF one line end, not two.
    if (skip_lf_) {
      skip_lf_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    const char* start = buffer_.data() + pos_;
    const char* stop = FindLineEnd(start, end_ - pos_, options_.lone_cr_ends_line);
    if (stop != nullptr) {
      const size_t n = static_cast<size_t>(stop - start);
      line->append(start, n);
      pos_ += n + 1;
      if (*stop == '\r') {
        skip_lf_ = true;
      } else if (!line->empty() && line->back() == '\r') {
        // Taken off the gathered line, not the buffer, as the CR may have come with the block
        // before.
        line->pop_back();
      }
      return true;
    }
    line->append(start, end_ - pos_);
    pos_ = end_;
  }
  // At the end of the file: the last line, when it has no line end.
  if (line->empty()) return false;
  if (line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace kx
