#include "print/line_output.h"

#include "common/shell/console_input.h"
#include "common/shell/screen.h"
#include "platform/files/file_error.h"
#include "platform/printing/printer.h"

namespace kx {

namespace {

// Shows a message on row 24 and a prompt on row 25 and reads a plain line
// from the keyboard; what is typed is ignored. The screen is left as it was.
// Returns false when the user pressed Escape instead. A device that said
// why it refused (a printer setting, a print command) has its reason shown
// on row 23.
bool AwaitUser(Console& console, std::string_view message, std::string_view prompt, const FileError& error) {
  const int row = console.cursor_row(), col = console.cursor_col();
  const std::string blank(static_cast<size_t>(console.width() - 1), ' ');
  const bool reason = dynamic_cast<const PrintJobRefused*>(&error) != nullptr;
  if (reason) {
    WriteAt(console, kScreenRows - 2, 1, blank);
    WriteAt(console, kScreenRows - 2, 1, std::string(error.what()).substr(0, blank.size()));
  }
  WriteAt(console, kScreenRows - 1, 1, blank);
  WriteAt(console, kScreenRows - 1, 1, message);
  WriteAt(console, kScreenRows, 1, blank);
  WriteAt(console, kScreenRows, 1, prompt);
  bool ready = true;
  for (;;) {
    int key = console.ReadKey();
    if (key == 0) {
      console.ReadKey();  // the scan code of an extended key
      continue;
    }
    if (key == kKeyEnter) break;
    if (key == kKeyEscape) {
      ready = false;
      break;
    }
  }
  if (reason) WriteAt(console, kScreenRows - 2, 1, blank);
  WriteAt(console, kScreenRows - 1, 1, blank);
  WriteAt(console, kScreenRows, 1, blank);
  console.Locate(row, col);
  return ready;
}

}  // namespace

void OpenDevice(OutputDevice& device, Console& console, bool unattended) {
  for (;;) {
    try {
      device.Open();
      return;
    } catch (const FileError& e) {
      if (unattended) throw;
      if (!AwaitUser(console, "Please turn on the printer,", "  then press [Enter]", e)) throw EscapePressed{};
    }
  }
}

LineOutput::LineOutput(OutputDevice& device, Console& console, size_t batch_bytes)
    : device_(device), console_(console), batch_bytes_(batch_bytes) {}

void LineOutput::PutPiece(std::string_view piece) {
  line_.append(piece);
  if (!key_.active && batch_bytes_ == 0) {
    Put(line_);
    line_.clear();
  }
}

void LineOutput::EndRecordLine() {
  if (key_.active) ++scramble_line_;
  EndLine();
}

void LineOutput::PutLineEnd() {
  if (key_.active) Scramble(line_, static_cast<uint16_t>(scramble_line_), key_);
  pending_ += line_;
  pending_ += line_end_;
  line_.clear();
  ++lines_ended_;
  if (pending_.size() >= batch_bytes_) Flush();
}

void LineOutput::Flush() {
  // The open line of a scrambled file waits for its end: it is scrambled
  // as one text.
  if (!key_.active) {
    pending_ += line_;
    line_.clear();
  }
  if (pending_.empty()) return;
  Put(pending_);
  pending_.clear();
}

void LineOutput::Close() {
  if (abandoned_) return;
  Flush();
  if (key_.active && !line_.empty()) {
    // An unended last line is still written, scrambled as it stands.
    Scramble(line_, static_cast<uint16_t>(scramble_line_), key_);
    Put(line_);
    line_.clear();
  }
  if (device_.can_close_again()) {
    UntilReady([&] { device_.Close(); });
  } else {
    device_.Close();
  }
}

void LineOutput::EndPrintJob() {
  Flush();
  UntilReady([&] { device_.Close(); });
}

void LineOutput::Put(std::string_view bytes) {
  UntilReady([&] { device_.Write(bytes); });
}

template <typename Step>
void LineOutput::UntilReady(Step step) {
  if (abandoned_) throw EscapePressed{};
  for (;;) {
    try {
      step();
      return;
    } catch (const FileError& e) {
      if (unattended_ || !AwaitUser(console_, "Make output device ready, then", "press [Enter]", e)) {
        // Given up: nothing more reaches the device, and a file it was
        // writing is not left behind.
        abandoned_ = true;
        pending_.clear();
        line_.clear();
        device_.Abandon();
        if (unattended_) throw;
        throw EscapePressed{};
      }
    }
  }
}

}  // namespace kx
