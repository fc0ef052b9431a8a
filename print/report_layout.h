// How a report format is laid out on the output: the detail lines of one
// record, the column headings and the underline beneath them. Everything is
// written as pieces to a LineSink, which the output (printer, screen, disk
// file) turns into its own lines; the sink keeps the length of the line
// being written, which is what a tab continues from.
#ifndef KX_PRINT_REPORT_LAYOUT_H_
#define KX_PRINT_REPORT_LAYOUT_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "print/report_format.h"

namespace kx {

class LineSink {
 public:
  virtual ~LineSink() = default;

  // Writes a piece of a line; a backspace (8) takes one character back.
  void Write(std::string_view piece);
  // Ends the current line.
  void EndLine();
  // Characters on the current line.
  int line_length() const { return line_length_; }

 protected:
  virtual void PutPiece(std::string_view piece) = 0;
  virtual void PutLineEnd() = 0;

 private:
  int line_length_ = 0;
};

// A sink that keeps the lines it is given, for the screen stand-in and tests.
class LinesSink : public LineSink {
 public:
  std::vector<std::string> lines;  // ended lines
  std::string current;             // the line being written

 protected:
  void PutPiece(std::string_view piece) override { current += piece; }
  void PutLineEnd() override {
    lines.push_back(std::move(current));
    current.clear();
  }
};

// The sums a report keeps: per field (1 to N) and per computed column (1 to
// 21), a total over the run and a subtotal over the current group.
struct ReportTotals {
  std::array<double, kMaxFields + 1> field_total{};
  std::array<double, kMaxFields + 1> field_subtotal{};
  std::array<double, kMaxComputedColumns + 1> computed_total{};
  std::array<double, kMaxComputedColumns + 1> computed_subtotal{};
};

// A numeric field's value as a report shows it: right-aligned within its
// length, the trailing blanks moved to the front.
std::string RightAligned(std::string_view value);

// Continues at column `column`, beginning a new line when the current one
// already reaches it. A column below 1 writes nothing.
void TabToColumn(int column, LineSink& out);

// The index position right-aligned in 4 characters, then a blank.
std::string RecordNumberText(int position);

// One record's detail block: every item of the format in order. `position`
// is the record's index position. Numeric fields and computed columns add to
// `totals`. With the option "0D" only texts and tabs are written.
void WriteDetail(const ReportFormat& format, const std::vector<FieldDef>& fields,
                 const std::vector<std::string>& values, int position, ReportTotals& totals, LineSink& out);

// The column heading lines, then the underline line.
void WriteHeadings(const ReportFormat& format, const std::vector<FieldDef>& fields, LineSink& out);

}  // namespace kx

#endif  // KX_PRINT_REPORT_LAYOUT_H_
