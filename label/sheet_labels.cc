/*
 * Lays the labels of a list file, or the numbers of a test sheet, on pages of a PlacedJob.
 * LabelBox finds where a label lies, FitLabel shrinks and if need be cuts its text to that box,
 * and the resulting lines are gathered on the page. PutLabelsOnSheets and TestSheet both go
 * through these two, so the test sheet shows the same positions the labels get.
 */
#include "label/sheet_labels.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Rounding can turn an exact fit of 30 columns into 29.9999999, and floor would then cut a column
// that fits.
constexpr double kFitSlack = 1e-6;

// Columns a line's marks reach: one past the last cell that leaves a mark.
int MarkedColumns(const std::string& line) {
  // Stays 0 for a line that leaves no mark, which is how FitLabel knows a blank line.
  int columns = 0;
  for (const PlacedCell& cell : CellsOf(line)) columns = std::max(columns, cell.column + 1);
  return columns;
}

// The line with every character from column `columns` on made a blank, so
// that backspaces still step back from where the printer would stand.
std::string CutAt(const std::string& line, int columns) {
  std::string out = line;
  int column = 0;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\b') {
      column = std::max(0, column - 1);
      continue;
    }
    // Other control characters are kept and take up no column.
    if (byte < ' ') continue;
    // With 3 columns, "ABCDE" becomes "ABC" and two blanks. The length stays the same, so a later
    // backspace lands where it did before.
    if (column >= columns) c = ' ';
    ++column;
  }
  return out;
}

}  // namespace

// Places count from 0, across first and then down: on a sheet 3 across, place 4 is row 1, column
// 1. `place` must be below sheet.labels().
PlacedBox LabelBox(const SheetType& sheet, int place) {
  const int row = place / sheet.across, column = place % sheet.across;
  return PlacedBox{MillimetresToPoints(sheet.left + column * sheet.pitch_across),
                   MillimetresToPoints(sheet.top + row * sheet.pitch_down), MillimetresToPoints(sheet.label_width),
                   MillimetresToPoints(sheet.label_height), false};
}

// One scale serves both directions, so the text keeps its proportions. It is never enlarged, and
// never shrunk below kSmallestTextScale; what does not fit at that size is cut and `cut` is set.
FittedLabel FitLabel(const std::vector<std::string>& lines, const PlacedBox& box) {
  FittedLabel fitted;
  int rows = 0, columns = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int marked = MarkedColumns(lines[i]);
    // Blank lines after the last text do not count and so do not shrink it; blank lines above or
    // between do.
    if (marked > 0) rows = static_cast<int>(i) + 1;
    columns = std::max(columns, marked);
  }
  // A label without marks returns empty and not cut. This also keeps the divisions below from a
  // zero, as a marked row means at least one column.
  if (rows == 0) return fitted;
  const double width = box.width - 2 * kLabelInset, height = box.height - 2 * kLabelInset;
  double scale = std::min({1.0, width / (columns * kNormalPitch), height / (rows * kLinePitch)});
  scale = std::max(scale, kSmallestTextScale);
  const double char_pitch = kNormalPitch * scale, line_pitch = kLinePitch * scale;
  const int columns_fit = static_cast<int>(std::floor(width / char_pitch + kFitSlack));
  const int rows_fit = static_cast<int>(std::floor(height / line_pitch + kFitSlack));
  fitted.cut = columns > columns_fit || rows > rows_fit;
  for (int r = 0; r < std::min(rows, rows_fit); ++r) {
    fitted.lines.push_back(PlacedLine{box.left + kLabelInset, box.top + kLabelInset + r * line_pitch, char_pitch,
                                      line_pitch, CutAt(lines[static_cast<size_t>(r)], columns_fit)});
  }
  return fitted;
}

PlacedJob TestSheet(const SheetType& sheet) {
  PlacedJob job;
  job.paper = sheet.paper;
  PlacedPage page;
  for (int place = 0; place < sheet.labels(); ++place) {
    const PlacedBox box = LabelBox(sheet, place);
    page.boxes.push_back(box);
    page.boxes.push_back(PlacedBox{box.left + kLabelInset, box.top + kLabelInset, box.width - 2 * kLabelInset,
                                   box.height - 2 * kLabelInset, true});
    const std::vector<std::string> number = {std::to_string(place + 1)};
    for (PlacedLine& line : FitLabel(number, box).lines) page.lines.push_back(std::move(line));
  }
  job.pages.push_back(std::move(page));
  return job;
}

// Adds one pass through the file to `job`, starting on a new page after those already there. False
// means Escape was pressed; the labels laid until then stay in the job.
bool PutLabelsOnSheets(ListFile& file, const SheetType& sheet, int label_height, int start_label, int first_place,
                       const std::function<bool()>& escape_pressed, PlacedJob* job, std::set<int>* cut) {
  job->paper = sheet.paper;
  const size_t first_page = job->pages.size();
  int place = std::clamp(first_place, 1, sheet.labels()) - 1;
  std::vector<std::string> lines;
  for (int number = 1; !file.AtEnd(); ++number) {
    if (escape_pressed()) return false;
    lines.clear();
    bool any_text = false;
    for (int r = 0; r < label_height && !file.AtEnd(); ++r) {
      std::string line;
      file.NextLine(&line);
      any_text = any_text || !IsBlankLine(line);
      lines.push_back(std::move(line));
    }
    // Fewer lines than a label, all blank, are the end of the file and not a label. A short last
    // label with text is still laid.
    if (static_cast<int>(lines.size()) < label_height && !any_text) break;
    // Labels before the start take no place, so the start label itself lands on first_place.
    // `number` still counts them, and `cut` therefore holds positions in the file.
    if (number < start_label) continue;
    // A sheet comes out once a label with text lands on it, and with it
    // every sheet before it, blank or not.
    const size_t page = first_page + static_cast<size_t>(place / sheet.labels());
    FittedLabel fitted = FitLabel(lines, LabelBox(sheet, place % sheet.labels()));
    if (!fitted.lines.empty()) {
      while (job->pages.size() <= page) job->pages.emplace_back();
      for (PlacedLine& line : fitted.lines) job->pages[page].lines.push_back(std::move(line));
    }
    if (fitted.cut) cut->insert(number);
    // A blank label uses up its place as well. On a sheet of 30 begun at place 30, the next label
    // has index 30 and goes to the second page.
    ++place;
  }
  return true;
}

}  // namespace kx
