// A record written as a label: one line per format line, empty fields
// squeezed out, and the lines that stayed empty moved to the end of the
// label, so that a format ending with a line break gives every label the
// same height (the number of its line breaks + 1).
//
// Per item:
//   field      the value with every run of blanks made one blank and one
//              trailing blank taken off, then a blank; an empty value writes
//              nothing and drops the blanks items that follow it, until
//              something visible stands on the line
//   blanks n   n + 1 blanks (unless dropped)
//   text       the text and a blank
//   record no. the index position right-aligned in 4, then a blank
//   line break ends a line that shows something; a line that shows nothing
//              goes on, and is owed as an empty line at the label's end
#ifndef KX_PRINT_LABEL_WRITER_H_
#define KX_PRINT_LABEL_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "print/report_format.h"
#include "print/report_layout.h"

namespace kx {

// A field value as a label shows it: runs of blanks made one blank, then
// one trailing blank taken off.
std::string SqueezedValue(std::string_view value);

// Writes the label of one record, all but the end of its last line, which
// is the run's to write (it closes the record). Numeric fields and computed
// columns add to `totals` as in a report.
void WriteLabel(const ReportFormat& format, const std::vector<FieldDef>& fields,
                const std::vector<std::string>& values, int position, ReportTotals& totals, LineSink& out);

}  // namespace kx

#endif  // KX_PRINT_LABEL_WRITER_H_
