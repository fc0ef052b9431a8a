#include "base/quick_label.h"

#include "base/commands.h"
#include "common/shell/console_input.h"
#include "common/database/field_layout.h"
#include "common/shell/screen.h"

namespace kx {

std::string SqueezeBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

std::string QuickLabelText(const std::vector<std::string>& values) {
  auto value = [&](size_t i) { return i <= values.size() ? values[i - 1] : std::string(); };
  const std::string kLineEnd = "\r\n";

  std::string label = SqueezeBlanks(value(1) + " " + value(2)) + kLineEnd;
  label += value(3) + kLineEnd;
  // A value shorter than three characters counts as blank when all of it is.
  const std::string fourth = value(4);
  const bool fourth_blank = fourth.substr(0, 3).find_first_not_of(' ') == std::string::npos;
  if (!fourth_blank) label += fourth + kLineEnd;
  label += SqueezeBlanks(value(5) + " " + value(6) + " " + value(7) + " " + value(8)) + kLineEnd;
  if (fourth_blank) label += kLineEnd;
  label += std::string(29, ' ') + value(12) + kLineEnd;
  label += kLineEnd;
  return label;
}

namespace {

// Where the label went, on the instruction row; the question being answered
// goes on where it was.
void ShowDeliveryNote(BaseSession& s) {
  const std::string note = s.platform.printer.TakeDeliveryNote();
  if (note.empty()) return;
  const int row = s.console.cursor_row(), col = s.console.cursor_col();
  const size_t width = static_cast<size_t>(s.width() - 1);
  WriteAt(s.console, kScreenRows - 1, 1, std::string(width, ' '));
  WriteAt(s.console, kScreenRows - 1, 1, note.substr(0, width));
  s.console.Locate(row, col);
}

}  // namespace

// A printer that cannot be written throws FileError, which ends the program
// with its message; the spine closes the database files first.
void PrintQuickLabel(BaseSession& s) {
  // The values as stored: each filled out to its field's length.
  std::vector<std::string> values;
  for (int i = 0; i < s.field_count(); ++i) {
    const std::string value = static_cast<size_t>(i) < s.record_buffer.size() ? s.record_buffer[i] : "";
    values.push_back(FitToLength(value, s.layout.fields[static_cast<size_t>(i)].length));
  }
  // Where a line printer puts it: the label stock is set up for that.
  s.platform.printer.set_line_placement(LinePlacement::kAsLinePrinter);
  // A print command that hangs is given up on with Escape; the label then
  // failed, as any printer error does.
  ScopedWaitInterrupt escape(s.platform.printer, [&s] { return EscapeWaiting(s.console); });
  s.platform.printer.Write(QuickLabelText(values));
  s.platform.printer.Finish();
  ShowDeliveryNote(s);
}

}  // namespace kx
