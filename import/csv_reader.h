// Comma-separated values with a heading row, as spreadsheets and databases
// write them (RFC 4180), read row by row:
//
//   NAME;"CITY; STATE";AMOUNT#        the heading row: the names of the columns
//   Smith;"Boston; MA";"1 234,50"     one row per record
//   "O""Neil";"two
//   lines";-3                         a quoted value may hold line breaks
//
// The delimiter is the first comma, semicolon or tab outside quotes in the
// heading row (a comma when the heading holds none). A value that opens
// with a double quote runs to the quote that closes it: the delimiter and
// line breaks inside it belong to it, and a doubled quote stands for one
// quote; anything between the closing quote and the next delimiter is kept
// as it stands. A value not opened by a quote ends at the next delimiter,
// blanks and quotes kept. Every line break inside a value becomes one blank
// (a value stays on its record's line). The values are the file's bytes,
// not yet brought to code page 437.
//
// The columns are matched to the fields of a database by their headings: a
// heading that is a field's name exactly, else one that is a name but for
// case and blanks around it, else one that is a name but for a trailing "#"
// on either side.
#ifndef KX_IMPORT_CSV_READER_H_
#define KX_IMPORT_CSV_READER_H_

#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "import/input_text.h"

namespace kx {

struct CsvRow {
  std::vector<std::string> values;
  int line = 0;             // where the row begins, from 1
  int line_breaks = 0;      // inside its values, each now one blank
  bool unclosed = false;    // a quoted value that the file ended inside
};

class CsvReader {
 public:
  explicit CsvReader(LineSource& input) : input_(input) {}

  // The next row (the heading row first); false at the end of the input.
  // Throws FileError when the input cannot be read.
  bool Next(CsvRow* row);
  // Known once the heading row is read.
  char delimiter() const { return delimiter_; }

 private:
  bool ReadLine();

  LineSource& input_;
  std::string line_;
  int line_number_ = 0;
  char delimiter_ = 0;
};

struct ColumnMatch {
  std::vector<int> field_of_column;       // the field (from 0) each column fills, or -1
  std::vector<std::string> left_out;      // the headings of columns that fill no field
  std::vector<std::string> not_named;     // the fields no column fills
  std::vector<std::string> problems;      // a heading for two fields, two headings for one field
  bool names_a_field = false;             // some heading names a field
};

// `headings` in code page 437.
ColumnMatch MatchColumns(const std::vector<std::string>& headings, const std::vector<FieldDef>& fields);

}  // namespace kx

#endif  // KX_IMPORT_CSV_READER_H_
