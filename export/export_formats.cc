/*
 * Lays out records in five text formats, appending to a string the caller owns. A file is the
 * head, then one call for each record, then the tail, in that order; ExportFile does this in
 * memory. No function looks back at what was appended, so a caller may also empty the string
 * between calls and write a large file in pieces. Nothing is remembered between calls either: the
 * row number and the counts come from the caller. Values are cut from the fixed-width record by
 * the layout, while the plain text format copies the record as it stands.
 */
#include "export/export_formats.h"

#include "common/database/numeric_value.h"
#include "common/database/shortest_number.h"
#include "common/database/text_items.h"

namespace kx {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kCellFileRows = 10000;
constexpr int kHeadingRows = 2;

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

// Fields count from 1. With widths 11 and 6, field 2 is the 6 bytes from offset 11. The result
// points into the record and must not outlive it.
std::string_view FieldText(const Layout& layout, int field, std::string_view record) {
  const size_t start = static_cast<size_t>(layout.starts[static_cast<size_t>(field - 1)]);
  const size_t length = static_cast<size_t>(layout.fields[static_cast<size_t>(field - 1)].length);
  // substr throws when the start lies past the end; a record cut short gives an empty text
  // instead.
  if (start >= record.size()) return {};
  return record.substr(start, length);
}

// The field's name alone decides, not its contents, so letters in a number field are still
// converted as a number.
bool IsNumeric(const Layout& layout, int field) {
  return IsNumericField(layout.fields[static_cast<size_t>(field - 1)].name);
}

std::string CellReference(int field, int row) { return CellColumn(field) + std::to_string(row); }

// The two heading rows: every field's name as stored, then its ruler.
std::vector<std::string> HeadingRow(const Layout& layout, int row) {
  std::vector<std::string> cells;
  for (const FieldDef& f : layout.fields) {
    cells.push_back(row == 1 ? f.name : std::string(static_cast<size_t>(f.length), '='));
  }
  return cells;
}

void AppendCellRow(const Layout& layout, const std::vector<std::string>& texts, int row, std::string& out) {
  for (int i = 1; i <= layout.field_count(); ++i) {
    out += '>';
    out += CellReference(i, row);
    // The quote marks the cell as text and has no closing partner. Headings stay text above number
    // columns too.
    out += ":\"";
    Line(out, texts[static_cast<size_t>(i - 1)]);
  }
}

// A text in quotes, a quote inside it doubled, so that a reader that takes a
// quoted value whole (the import, a spreadsheet) gets back exactly the text.
std::string Quoted(std::string_view text) {
  // For example, say "hi" becomes "say ""hi""".
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// A value of a CSV row: quoted only where a reader needs the quotes to take
// it whole and as it is.
void AppendCsvValue(std::string_view value, std::string& out) {
  // A leading blank forces quotes because some readers would drop it; a comma, quote or line end
  // would break the row. So Baker stays bare, while BOSTON, MA is quoted.
  bool quoted = !value.empty() && value[0] == ' ';
  for (size_t i = 0; i < value.size() && !quoted; ++i) {
    const char c = value[i];
    quoted = c == ',' || c == '"' || c == '\r' || c == '\n';
  }
  if (!quoted) {
    out += value;
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendCsvRecord(const Layout& layout, std::string_view record, std::string& out) {
  for (int i = 1; i <= layout.field_count(); ++i) {
    // The comma goes out before a blank value is skipped, so later values keep their column: A,
    // blank, C gives A,,C.
    if (i > 1) out += ',';
    const std::string_view text = FieldText(layout, i, record);
    const std::string_view value = TrimTrailingBlanks(text);
    // A number field left blank has no number: an empty value, not 0.
    if (value.empty()) continue;
    if (IsNumeric(layout, i)) {
      out += ShortestNumber(NumericValue(text));
    } else {
      AppendCsvValue(value, out);
    }
  }
  out += kLineEnd;
}

void AppendDifTextRow(const std::vector<std::string>& texts, std::string& out) {
  Line(out, "-1,0");
  Line(out, "BOT");
  for (const std::string& text : texts) {
    Line(out, "1,0");
    Line(out, Quoted(text));
  }
}

void AppendMailMergeRecord(const Layout& layout, std::string_view record, std::string& out) {
  for (int i = 1; i <= layout.field_count(); ++i) {
    if (i > 1) out += ',';
    const std::string value = ExportValue(layout, i, record);
    // Numbers go out bare and a blank text leaves nothing between its commas. A blank number field
    // is converted here too, unlike in CSV.
    if (IsNumeric(layout, i)) {
      out += value;
    } else if (!value.empty()) {
      out += Quoted(value);
    }
  }
  out += kLineEnd;
}

}  // namespace

std::string_view ExportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::kMailMerge: return "WS";
    case ExportFormat::kVisiCalc: return "VC";
    case ExportFormat::kDif: return "DIF";
    case ExportFormat::kText: return "TXT";
    case ExportFormat::kCsv: return "CSV";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

int ExportRecordLimit(ExportFormat format) {
  // The cell formats and mail merge stop at 10000 - 2 = 9998 records, which puts the last one in
  // row 10000 of a cell file.
  return format == ExportFormat::kText || format == ExportFormat::kCsv ? kMaxRecords : kCellFileRows - kHeadingRows;
}

std::string ExportValue(const Layout& layout, int field, std::string_view record) {
  std::string_view text = FieldText(layout, field, record);
  if (IsNumeric(layout, field)) return ShortestNumber(NumericValue(text));
  return std::string(TrimTrailingBlanks(text));
}

std::string CellColumn(int field) {
  // 64 + 1 is the code of A and 64 + 26 that of Z. From 27 on the second letter starts over: 38 +
  // 27 is A again, giving AA, and field 52 gives AZ. The scheme holds for 1 to 52.
  if (field <= 26) return std::string(1, static_cast<char>(64 + field));
  return "A" + std::string(1, static_cast<char>(38 + field));
}

void AppendExportHead(ExportFormat format, const Layout& layout, int tuple_count, std::string& out) {
  switch (format) {
    case ExportFormat::kVisiCalc:
      for (const char* line : {"/GRM", "/W1", "/GOC", "/GC9"}) Line(out, line);
      for (int row = 1; row <= kHeadingRows; ++row) AppendCellRow(layout, HeadingRow(layout, row), row, out);
      break;
    case ExportFormat::kDif:
      Line(out, "TABLE");
      Line(out, "0,1");
      Line(out, "\"\"");
      Line(out, "VECTORS");
      Line(out, "0," + std::to_string(layout.field_count()));
      Line(out, "\"\"");
      Line(out, "TUPLES");
      Line(out, "0," + std::to_string(tuple_count));
      Line(out, "\"\"");
      Line(out, "DATA");
      Line(out, "0,0");
      Line(out, "\"\"");
      for (int row = 1; row <= kHeadingRows; ++row) AppendDifTextRow(HeadingRow(layout, row), out);
      break;
    case ExportFormat::kCsv:
      for (int i = 1; i <= layout.field_count(); ++i) {
        if (i > 1) out += ',';
        AppendCsvValue(layout.fields[static_cast<size_t>(i - 1)].name, out);
      }
      out += kLineEnd;
      break;
    case ExportFormat::kMailMerge:
    case ExportFormat::kText:
      break;
  }
}

void AppendExportRecord(ExportFormat format, const Layout& layout, std::string_view record, int row,
                        std::string& out) {
  switch (format) {
    case ExportFormat::kMailMerge:
      AppendMailMergeRecord(layout, record, out);
      break;
    case ExportFormat::kVisiCalc:
      for (int i = 1; i <= layout.field_count(); ++i) {
        out += '>';
        out += CellReference(i, row);
        // Without the quote the spreadsheet takes the cell as a value. A text BOSTON, MA in field
        // 2 of row 3 becomes >B3:"BOSTON, MA.
        out += IsNumeric(layout, i) ? ":" : ":\"";
        Line(out, ExportValue(layout, i, record));
      }
      break;
    case ExportFormat::kDif:
      Line(out, "-1,0");
      Line(out, "BOT");
      for (int i = 1; i <= layout.field_count(); ++i) {
        // A DIF number stands in the type line itself, after type 0, with V below it as the mark
        // of a valid value. A text has type 1 and follows on its own line.
        if (IsNumeric(layout, i)) {
          Line(out, "0," + ExportValue(layout, i, record));
          Line(out, "V");
        } else {
          Line(out, "1,0");
          Line(out, Quoted(ExportValue(layout, i, record)));
        }
      }
      break;
    case ExportFormat::kText: {
      const size_t length = static_cast<size_t>(layout.record_length);
      // Blanks are kept, since the columns of this format are found by position alone. Bytes past
      // record_length are left out, and the min keeps the fill count below from going under zero.
      std::string_view text = record.substr(0, std::min(length, record.size()));
      out += text;
      // A record cut short (never so from a data file) is filled out to L.
      out.append(length - text.size(), ' ');
      out += kLineEnd;
      break;
    }
    case ExportFormat::kCsv:
      AppendCsvRecord(layout, record, out);
      break;
  }
}

void AppendExportTail(ExportFormat format, const Layout& layout, int cell_file_count, std::string& out) {
  switch (format) {
    case ExportFormat::kVisiCalc:
      // The range ends one column past the last field, and its row is the count as handed in, not
      // the rows written: four fields and a count of 20 give /X>A1:>E20: here.
      Line(out, "/X>A1:>" + CellColumn(layout.field_count() + 1) + std::to_string(cell_file_count) + ":");
      break;
    case ExportFormat::kDif:
      Line(out, "-1,0");
      Line(out, "EOD");
      break;
    case ExportFormat::kMailMerge:
    case ExportFormat::kText:
    case ExportFormat::kCsv:
      break;
  }
}

std::string ExportFile(ExportFormat format, const Layout& layout, const std::vector<std::string>& records,
                       int cell_file_count) {
  std::string out;
  AppendExportHead(format, layout, static_cast<int>(records.size()), out);
  // The first record goes below the headings, in row 3. Only the VisiCalc format uses the number.
  int row = kHeadingRows + 1;
  for (const std::string& record : records) AppendExportRecord(format, layout, record, row++, out);
  AppendExportTail(format, layout, cell_file_count, out);
  return out;
}

}  // namespace kx
