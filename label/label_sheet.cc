#include "label/label_sheet.h"

#include <algorithm>

namespace kx {

namespace {

std::string FitToWidth(const std::string& line, int width) {
  std::string cell = line.substr(0, static_cast<size_t>(width));
  cell.resize(static_cast<size_t>(width), ' ');
  return cell;
}

}  // namespace

std::string AlignmentPattern(const SheetLayout& layout) {
  std::string line(static_cast<size_t>(std::max(layout.first_column - 1, 0)), ' ');
  for (int a = 0; a < layout.across; ++a) {
    line.append(static_cast<size_t>(std::max(layout.width() - 5, 0)), 'X');
    line.append(5, ' ');
  }
  return line;
}

bool PrintLabelCopy(ListFile& file, const SheetLayout& layout, int start_label, const SheetOutput& out) {
  const int width = layout.width();
  const std::string blank(static_cast<size_t>(width), ' ');
  std::vector<std::vector<std::string>> cells(static_cast<size_t>(layout.across),
                                              std::vector<std::string>(static_cast<size_t>(layout.pitch), blank));
  int label_number = 1;
  bool done = false;
  bool stopped = false;
  while (!done) {
    // Read a row of labels.
    bool row_has_content = false;
    for (int a = 0; a < layout.across && !done; ++a) {
      bool stored = false;     // a line of this label was kept
      bool any_text = false;   // one of them was not blank
      int lines_read = 0;
      for (int r = 0; r < layout.pitch; ++r) {
        if (file.AtEnd()) {
          done = true;
          break;
        }
        if (out.escape_pressed()) {
          done = true;
          stopped = true;
          row_has_content = false;
          break;
        }
        std::string line;
        file.NextLine(&line);
        ++lines_read;
        if (label_number >= start_label) {
          cells[static_cast<size_t>(a)][static_cast<size_t>(r)] = FitToWidth(line, width);
          stored = true;
          any_text = any_text || !IsBlankLine(line);
        }
      }
      if (stopped) break;
      if (lines_read == layout.pitch) {
        ++label_number;
        row_has_content = row_has_content || stored;
      } else if (any_text) {
        // A last label cut short by the end of the file still prints.
        row_has_content = true;
      }
    }
    // A row wholly before the start label is read but not printed.
    for (int r = 0; r < layout.pitch && row_has_content && !stopped; ++r) {
      std::string line(static_cast<size_t>(std::max(layout.first_column - 1, 0)), ' ');
      for (int a = 0; a < layout.across; ++a) {
        if (out.escape_pressed()) {
          done = true;
          stopped = true;
          break;
        }
        std::string cell = cells[static_cast<size_t>(a)][static_cast<size_t>(r)];
        if (a == layout.across - 1) {
          size_t keep = cell.find_last_not_of(' ');
          cell.resize(keep == std::string::npos ? 1 : keep + 1);
        }
        line += cell;
        line.append(2 * static_cast<size_t>(std::count(cell.begin(), cell.end(), '\b')), ' ');
      }
      // A line cut short by Escape is still ended, so the printer's next
      // line starts at the margin.
      out.print_line(line);
    }
    for (auto& label : cells) std::fill(label.begin(), label.end(), blank);
  }
  return !stopped;
}

}  // namespace kx
