/*
 * Hands out a file's lines from one 64 KiB block at a time. ReadLine takes the bytes between pos_
 * and end_ and calls Fill for the next block once the two meet. Open must come first: with no file
 * open, Fill throws.
 */
#include "platform/text_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_error.h"
#include "platform/regular_file.h"

namespace kx {

namespace {
constexpr size_t kBlockSize = 1 << 16;
}  // namespace

TextFileReader::~TextFileReader() { Close(); }

void TextFileReader::Open(const std::filesystem::path& path) {
  Close();
  fd_ = OpenRegularFile(path, O_RDONLY);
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
    return n > 0;
  }
}

bool TextFileReader::ReadLine(std::string* line) {
  line->clear();
  for (;;) {
    if (pos_ == end_ && !Fill()) break;
    const char* start = buffer_.data() + pos_;
    const void* lf = std::memchr(start, '\n', end_ - pos_);
    if (lf != nullptr) {
      const size_t n = static_cast<size_t>(static_cast<const char*>(lf) - start);
      line->append(start, n);
      pos_ += n + 1;
      // Tested on the collected line, not on the block: when a CR is a block's last byte, its LF
      // opens the next one, n is 0, and the CR is already in the line.
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    line->append(start, end_ - pos_);
    pos_ = end_;
  }
  // At the end of the file: the last line, when it has no line end.
  if (line->empty()) return false;
  // Dropped after the empty test, so a CR alone at the end still counts as an empty line.
  if (line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace kx
