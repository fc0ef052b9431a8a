// Labels of a list file onto a named sheet (label/sheet_catalogue.h), placed
// by measure: each label of the file in its own label of the sheet, across
// then down, a new sheet when one is full.
//
// A label's text begins an inset of 1/16 inch inside all four edges of its
// label, 10 characters and 6 lines to the inch. Text that does not fit
// inside the insets (counted up to its last non-blank line and, on each
// line, its last character that leaves a mark, a backspace stepping back one)
// makes both pitches shrink together just enough, down to 20 characters to
// the inch at most; what still does not fit is cut, and the label counted
// as cut.
//
// The test sheet shows every label's outline, its number, and, dashed, the
// frame of the area its text may use: printed on plain paper and held
// against a sheet of labels, it shows how far the printer is off.
#ifndef KX_LABEL_SHEET_LABELS_H_
#define KX_LABEL_SHEET_LABELS_H_

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "label/list_file.h"
#include "label/sheet_catalogue.h"
#include "platform/printing/printed_page.h"

namespace kx {

inline constexpr double kLabelInset = kPointsPerInch / 16;
// The smallest pitches text shrinks to: half the normal ones.
inline constexpr double kSmallestTextScale = 0.5;

// The label at `place` (from 0, across then down) of a sheet, in points.
PlacedBox LabelBox(const SheetType& sheet, int place);

struct FittedLabel {
  std::vector<PlacedLine> lines;
  bool cut = false;  // some text did not fit
};

// A label's lines fitted inside `box`.
FittedLabel FitLabel(const std::vector<std::string>& lines, const PlacedBox& box);

// One page: every label's outline, the frame of its text area, its number.
PlacedJob TestSheet(const SheetType& sheet);

// Puts one copy of the labels of `file` (each `label_height` lines, the
// file read from where it stands) onto new sheets appended to `job`: the
// labels from number `start_label` of the file on (those before it are
// read and left out), the first of them at `first_place` (from 1) of the
// first sheet. The numbers of labels cut are added to `cut`. Stops at the
// end of the file, or when `escape_pressed` (asked before each label) says
// so, and then returns false.
//
// Blank lines at the end of the file that make up less than a whole label
// are no label.
bool PutLabelsOnSheets(ListFile& file, const SheetType& sheet, int label_height, int start_label, int first_place,
                       const std::function<bool()>& escape_pressed, PlacedJob* job, std::set<int>* cut);

}  // namespace kx

#endif  // KX_LABEL_SHEET_LABELS_H_
