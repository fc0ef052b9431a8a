#include "label/label_sheet.h"

#include <algorithm>

namespace kx {

namespace {

std::string FitToWidth(const std::string& line, int width) {
  std::string cell = line.substr(0, static_cast<size_t>(width));
  cell.resize(static_cast<size_t>(width), ' ');
  return cell;
}

// Line r of label a of a row is cells[a][r], fitted to the label width.
using LabelCells = std::vector<std::vector<std::string>>;

// How the reading of a row of labels ended.
enum class RowEnd {
  kWhole,      // every label of the row was read; the file may go on
  kEndOfFile,  // the file ended within the row or before it
  kEscape,     // Escape was pressed: the row is abandoned
};

struct RowOfLabels {
  RowEnd end = RowEnd::kWhole;
  // A label of the row is printed: a whole label from the start label on,
  // or a last label cut short by the end of the file that holds text.
  bool printable = false;
};

// Reads the next row of labels into `cells`, which are blank; a label
// before the start label is read but left blank. Escape is looked for
// before each line read.
RowOfLabels ReadRowOfLabels(ListFile& file, const SheetLayout& layout, int start_label, int& label_number,
                            LabelCells& cells, const SheetOutput& out) {
  RowOfLabels row;
  for (std::vector<std::string>& label : cells) {
    const bool shown = label_number >= start_label;
    bool text = false;  // a shown line of this label is not blank
    for (std::string& cell : label) {
      if (file.AtEnd()) {
        row.end = RowEnd::kEndOfFile;
        row.printable = row.printable || text;
        return row;
      }
      if (out.escape_pressed()) return RowOfLabels{.end = RowEnd::kEscape};
      std::string line;
      file.NextLine(&line);
      if (shown) {
        cell = FitToWidth(line, layout.width());
        text = text || !IsBlankLine(line);
      }
    }
    ++label_number;
    row.printable = row.printable || shown;
  }
  return row;
}

// Prints a row of labels line by line, the labels side by side. Escape is
// looked for before each label's part of a line; false when it stopped the
// row. A line cut short by Escape is still printed, and so ended, so that
// the printer's next line starts at the margin.
bool PrintRowOfLabels(const LabelCells& cells, const SheetLayout& layout, const SheetOutput& out) {
  for (int r = 0; r < layout.pitch; ++r) {
    std::string line(static_cast<size_t>(std::max(layout.first_column - 1, 0)), ' ');
    for (size_t a = 0; a < cells.size(); ++a) {
      if (out.escape_pressed()) {
        out.print_line(line);
        return false;
      }
      std::string cell = cells[a][static_cast<size_t>(r)];
      if (a + 1 == cells.size()) {
        size_t keep = cell.find_last_not_of(' ');
        cell.resize(keep == std::string::npos ? 1 : keep + 1);
      }
      line += cell;
      line.append(2 * static_cast<size_t>(std::count(cell.begin(), cell.end(), '\b')), ' ');
    }
    out.print_line(line);
  }
  return true;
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
  const std::string blank(static_cast<size_t>(layout.width()), ' ');
  LabelCells cells(static_cast<size_t>(layout.across), std::vector<std::string>(static_cast<size_t>(layout.pitch)));
  int label_number = 1;
  for (;;) {
    for (auto& label : cells) std::fill(label.begin(), label.end(), blank);
    const RowOfLabels row = ReadRowOfLabels(file, layout, start_label, label_number, cells, out);
    if (row.end == RowEnd::kEscape) return false;
    // A row wholly before the start label is read but not printed.
    if (row.printable && !PrintRowOfLabels(cells, layout, out)) return false;
    if (row.end == RowEnd::kEndOfFile) return true;
  }
}

}  // namespace kx
