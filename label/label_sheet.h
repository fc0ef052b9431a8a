// Printing labels several across a sheet: the layout the user gives, the
// alignment pattern, and the printing of a list file row by row of labels.
//
// A row holds `across` labels of `pitch` lines each; every label line is
// cut or blank-filled to the label width (second column - first column).
// A printed line is (first column - 1) blanks, then the labels' lines side
// by side; the last label's line loses its trailing blanks (one character
// stays), and each backspace in a label line is made good by two blanks so
// that the next label starts in its column.
#ifndef KX_LABEL_LABEL_SHEET_H_
#define KX_LABEL_LABEL_SHEET_H_

#include <functional>
#include <string>
#include <vector>

#include "label/list_file.h"

namespace kx {

inline constexpr int kMaxPitch = 42;
inline constexpr int kMaxAcross = 10;

struct SheetLayout {
  int pitch = 1;         // 1 to 42
  int across = 1;        // 1 to 10
  int first_column = 1;  // 1 to 132
  int second_column = 7; // above the first, at most 255; width 6 to 99
  int width() const { return second_column - first_column; }
};

// One printed line: (first column - 1) blanks and, for each label across,
// width - 5 letters X and 5 blanks.
std::string AlignmentPattern(const SheetLayout& layout);

// What printing needs from outside: a check for the Escape key, and the
// printer, given whole lines (without their line end).
struct SheetOutput {
  std::function<bool()> escape_pressed;
  std::function<void(const std::string& line)> print_line;
};

// Prints one copy of the file from `start_label` (1 for the first label of
// the file; labels before it are read but left blank). Stops at the end of
// the file or at Escape. Returns false when Escape stopped it.
//
// Blank lines at the end of the file that make up less than one whole label
// (a list file ends with one empty line) are not a label: they never cost a
// row of the sheet.
bool PrintLabelCopy(ListFile& file, const SheetLayout& layout, int start_label, const SheetOutput& out);

}  // namespace kx

#endif  // KX_LABEL_LABEL_SHEET_H_
