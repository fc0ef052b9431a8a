// Records read from an import file, one data record at a time, in one of
// the four forms the import program takes:
//
//   1 mail-merge   one line per record, values separated by commas:
//                  "SMITH","BOSTON, MA",12.5
//                  A value that opens with a double quote is read whole up
//                  to the quote that closes it (a quote before a comma or
//                  the line end): commas inside belong to it, a doubled
//                  quote stands for one quote, any other quote stays as it
//                  is ("O"NEIL" reads O"NEIL). A value not opened by a quote
//                  ends at the next comma, blanks and quotes kept. Missing
//                  values are blank; values past the last field are left out.
//   2 text         one line per record, each field at its place and length
//                  in the line, counted in characters (a short line is
//                  filled out with blanks).
//   3 DIF          one tuple per record: after "BOT", one cell per field:
//                    1,0 / "text"       the text, its quotes taken off as above
//                    0,12.5 / V         the number in shortest form, a blank
//                                       before it when not negative: " 12.5"
//                  a cell of any other type ("-1,0") ends the tuple early;
//                  cells past the last field are left out; "EOD" ends the file.
//                  The two heading rows the export program writes (the
//                  field names, then a ruler of "=") are skipped and counted
//                  when they are exactly those of the database.
//   4 CSV          a heading row naming the columns, then one row per record
//                  (csv_reader.h); each column goes to the field it names.
//
// Values are taken apart as the file's bytes and then brought to code page
// 437 (TextDecoder). A text value is cut or blank-filled to its field. A
// value for a "#" field is a number:
//   - one made of the characters the field's entry takes when typed is
//     stored as written, except a number too long for its field (a DIF
//     number cell, or a value for a "#" field), which is rounded to fit
//     (FitNumber); one whose whole part cannot fit is a problem;
//   - one written as spreadsheets write numbers (spreadsheet_number.h) is
//     stored as its plain number, its decimal separator decided for its
//     whole column: a comma when some value of the column shows a decimal
//     comma and none a decimal point, else a point. A value in the typed
//     form that the column's reading gives another value ("1 234.50",
//     "1.234" in a column of decimal commas) is stored plain as well;
//   - anything else ("N/A", "12abc", a DIF number cell "nan") is a problem.
// Since the separator of a column is known only when every value has been
// read, the numbers that wait for it are written into the records by
// SettleNumbers at the end.
//
// A problem stops the import; the reader goes on to the end of the input so
// that every problem is known. The changes it makes to values without
// stopping (a value cut, a number rounded, a line break inside a value, a
// value past the last field, a first character "/" or "\" that would mark
// the record deleted or end the data, stored as "@", a character code page
// 437 lacks) are counted.
#ifndef KX_IMPORT_IMPORT_READER_H_
#define KX_IMPORT_IMPORT_READER_H_

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "import/csv_reader.h"
#include "import/input_text.h"
#include "import/spreadsheet_number.h"
#include "platform/text/text_charset.h"

namespace kx {

enum class ImportFormat { kMailMerge = 1, kText = 2, kDif = 3, kCsv = 4 };

// The `count` values of a mail-merge line, before they are fitted to fields.
std::vector<std::string> MailMergeValues(std::string_view line, int count);

// A DIF string cell's line as text: quotes taken off as in a mail-merge value
// when the line both begins and ends with one, otherwise as it stands.
std::string DifText(std::string_view line);
// A DIF number cell's value (the text after the type's comma) as text. The
// cell may carry an exponent, as other programs write one.
std::string DifNumber(std::string_view text);

// A number (in shortest form, or as typed: digits, an optional point and
// decimals) brought to a field of `length` characters: as it is when it fits;
// otherwise with as many decimals as fit, rounded halves away from zero, or
// rounded to a whole number, never with a trailing point. With `blank_first`
// (the DIF form) a number that is not negative has a blank before it, given
// up only by a whole number that fits without it. Nothing when the whole part
// cannot fit, or the number carries a positive exponent.
std::optional<std::string> FitNumber(std::string_view number, size_t length, bool blank_first);

// A problem that stops the import.
struct ImportProblem {
  int line = 0;      // of the input file, from 1; 0 for the file as a whole
  std::string text;  // "AMOUNT# 'N/A' is not a number"
};

// A change made to the values without stopping the import: how many, and
// where the first was.
struct ChangeCount {
  int count = 0;
  int first_line = 0;
  std::string first_field;
  void Add(int line, std::string_view field = {}, int times = 1);
};

struct ImportChanges {
  ChangeCount cut;          // values cut to fit their field
  ChangeCount rounded;      // numbers rounded to fit their field
  ChangeCount line_breaks;  // line breaks inside values, each now one blank
  ChangeCount extra;        // values past the last field (or column), left out
  ChangeCount mended;       // first characters "/" or "\" stored as "@"
  ChangeCount replaced;     // characters code page 437 lacks, replaced
  int heading_rows = 0;     // DIF: the field names and their ruler, skipped
};

enum class ReadOutcome {
  kRecord,
  kEnd,              // the input is at its end ("EOD" in a DIF)
  kEndsInsideTuple,  // a DIF file that stops in the middle of a tuple (a problem)
  kNoColumns,        // a CSV file none of whose headings names a field
};

class RecordReader {
 public:
  // `charset` is the input's: values are brought from it to code page 437.
  RecordReader(LineSource& input, ImportFormat format, const Layout& layout,
               TextCharset charset = TextCharset::kCp437);
  ~RecordReader();

  // The next data record (L bytes and a carriage return). A record may have
  // a problem (see problems()) and is given all the same. Throws FileError
  // when the input cannot be read.
  ReadOutcome Next(std::string* record);

  // True when the record Next gave last holds a number that waits for its
  // column's decimal separator: the caller keeps the record for
  // SettleNumbers.
  bool last_record_waits() const { return !pending_.empty() && pending_.back().record == records_; }
  // After the end: writes the numbers that waited for their column's decimal
  // separator into their records; `record_at(n)` gives record n (from 1, in
  // the order Next gave them) as kept, or null for one not kept (its
  // numbers are only checked). Returns the records written into, in order.
  std::vector<int> SettleNumbers(const std::function<char*(int record)>& record_at);

  // The problems found so far, in the order of their lines (those of the
  // file as a whole last).
  std::vector<ImportProblem> problems() const;
  const ImportChanges& changes() const { return changes_; }
  // A CSV file's columns whose headings name no field, and the fields no
  // heading names (left blank).
  const std::vector<std::string>& columns_left_out() const { return columns_.left_out; }
  const std::vector<std::string>& fields_not_named() const { return columns_.not_named; }

 private:
  // A number whose reading waits for its column's decimal separator.
  struct PendingNumber {
    int record = 0;  // from 1, in the order Next gave them
    int field = 0;
    int line = 0;
    NumberReadings readings;
    std::optional<double> typed;  // the value of the typed form already stored
    std::string shown;
  };
  struct DecimalEvidence;

  bool ReadLine();
  void UnreadLine();
  ReadOutcome NextLine(std::string* record);
  ReadOutcome NextDif(std::string* record);
  ReadOutcome NextCsv(std::string* record);
  void SkipExtraDifCells();
  bool SkipDifHeadingRows();

  std::string Decode(std::string_view bytes, int line);
  // A value as a message shows it.
  std::string Shown(std::string_view bytes);
  void Problem(int line, std::string text);

  // Puts a value into field `field` (from 0) of the record: a text, or a
  // number as above.
  void PutValue(int field, std::string_view bytes, int line, std::string* record);
  void PutText(int field, std::string_view text, int line, std::string* record);
  void PutTypedNumber(int field, std::string_view value, int line, std::string* record);
  // Puts a number fitted to its field (with a blank before it when not
  // negative, as a DIF number cell reads); false (a problem, naming the
  // number `as_read`) when it cannot fit.
  bool PutFittedNumber(int field, std::string_view number, std::string_view as_read, bool blank_first, int line,
                       std::string* record);
  void MendFirstCharacter(int line, std::string* record);

  LineSource& input_;
  ImportFormat format_;
  const Layout& layout_;
  TextCharset charset_;
  TextDecoder decoder_;
  TextDecoder shown_decoder_;
  bool tuple_search_ = true;
  std::string line_;
  std::deque<std::string> given_back_;  // lines read ahead, to be read again
  bool dif_headings_checked_ = false;
  int line_number_ = 0;
  int records_ = 0;  // given by Next so far
  std::vector<ImportProblem> problems_;
  ImportChanges changes_;
  std::vector<PendingNumber> pending_;
  std::vector<DecimalEvidence> evidence_;  // by field
  std::unique_ptr<CsvReader> csv_;
  bool csv_heading_read_ = false;
  ColumnMatch columns_;
  CsvRow row_;
};

}  // namespace kx

#endif  // KX_IMPORT_IMPORT_READER_H_
