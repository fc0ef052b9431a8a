// Where a report's lines go: the printer, the screen, or a new disk file.
//
// A device either takes a piece of output whole or throws FileError and
// keeps nothing of it, so that the same piece can be written again once the
// user has made the device ready, and every line arrives exactly once.
#ifndef KX_PRINT_OUTPUT_DEVICE_H_
#define KX_PRINT_OUTPUT_DEVICE_H_

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/terminal/console.h"
#include "platform/files/file_error.h"
#include "platform/files/new_file.h"
#include "platform/printing/printer.h"
#include "platform/text/text_charset.h"

namespace kx {

// Whether code page 437 text reads the same in `charset`: always in code
// page 437, and in UTF-8 when it is ASCII (most reports are).
inline bool IsPlainText(std::string_view cp437, TextCharset charset) {
  if (charset == TextCharset::kCp437) return true;
  for (const char c : cp437) {
    if (static_cast<unsigned char>(c) >= 128) return false;
  }
  return true;
}

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // Makes the device ready for the first piece (the printer is opened).
  virtual void Open() {}
  virtual void Write(std::string_view bytes) = 0;
  // Ends the output: the print job ends, a disk file takes its name.
  virtual void Close() {}
  // Whether a Close that failed may be tried again: the printer keeps its
  // job until it has taken it.
  virtual bool can_close_again() const { return false; }
  // Drops the output: a disk file is removed, the print job dropped (what a
  // printer printed stays printed).
  virtual void Abandon() {}
};

class PrinterDevice : public OutputDevice {
 public:
  explicit PrinterDevice(Printer& printer) : printer_(printer) {}
  void Open() override { printer_.Write(""); }
  void Write(std::string_view bytes) override { printer_.Write(bytes); }
  void Close() override { printer_.Finish(); }
  bool can_close_again() const override { return true; }
  void Abandon() override { printer_.Abandon(); }

 private:
  Printer& printer_;
};

// The screen as a line device: text is written at the cursor, a carriage
// return goes to column 1, a line feed down one row, scrolling at the bottom.
class ScreenDevice : public OutputDevice {
 public:
  explicit ScreenDevice(Console& console) : console_(console) {}
  void Write(std::string_view bytes) override { console_.Write(bytes); }

 private:
  Console& console_;
};

// A list file: a new file that takes its name only when it is closed, so an
// older file of that name stays as it was until then, and a run that ends
// in an error leaves no half-written file behind.
//
// Its text goes out in `charset`; a scrambled list file is bytes, not text,
// and stays code page 437.
class DiskFileDevice : public OutputDevice {
 public:
  // Throws FileError when the new file cannot be made.
  explicit DiskFileDevice(const std::filesystem::path& path, TextCharset charset = TextCharset::kCp437,
                          const NewFileOptions& options = {})
      : charset_(charset) {
    file_.Create(path, options);
  }
  void Write(std::string_view bytes) override {
    if (IsPlainText(bytes, charset_)) {
      file_.Append(bytes);
    } else {
      file_.Append(EncodeText(bytes, charset_));
    }
  }
  void Close() override {
    if (file_.is_open()) file_.Commit();
  }
  void Abandon() override { file_.Abandon(); }

 private:
  TextCharset charset_;
  NewFile file_;
};

// An open stream, a job's standard output: what a list file would hold, in
// `charset`. What was written cannot be taken back; a stream that refuses a
// write throws FileError.
class StreamDevice : public OutputDevice {
 public:
  StreamDevice(std::FILE* stream, TextCharset charset) : stream_(stream), charset_(charset) {}
  void Write(std::string_view bytes) override {
    const bool plain = IsPlainText(bytes, charset_);
    const std::string encoded = plain ? std::string() : EncodeText(bytes, charset_);
    const std::string_view text = plain ? bytes : std::string_view(encoded);
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) Fail();
  }
  void Close() override {
    if (std::fflush(stream_) != 0) Fail();
  }

 private:
  [[noreturn]] void Fail() {
    const int error = errno;
    std::clearerr(stream_);
    throw FileError(FileErrorFromErrno(error));
  }

  std::FILE* stream_;
  TextCharset charset_;
};

}  // namespace kx

#endif  // KX_PRINT_OUTPUT_DEVICE_H_
