// Records read from an import file, one data record at a time, in one of
// the three forms the import program takes:
//
//   1 mail-merge   one line per record, values separated by commas:
//                  "SMITH","BOSTON, MA",12.5
//                  A value that opens with a double quote is read whole up
//                  to the quote that closes it (a quote before a comma or
//                  the line end): commas inside belong to it, a doubled
//                  quote stands for one quote, any other quote stays as it
//                  is ("O"NEIL" reads O"NEIL). A value not opened by a quote
//                  ends at the next comma, blanks and quotes kept. Missing
//                  values are blank; values past the last field are ignored.
//   2 text         one line per record, each field at its place and length
//                  in the line (a short line is filled out with blanks).
//   3 DIF          one tuple per record: after "BOT", one cell per field:
//                    1,0 / "text"       the text, its quotes taken off as above
//                    0,12.5 / V         the number in shortest form, a blank
//                                       before it when not negative: " 12.5"
//                  a cell of any other type ("-1,0") ends the tuple early;
//                  cells past the last field are skipped; "EOD" ends the file.
//
// Every value is cut or blank-filled to its field, except a number that is
// too long for it: a DIF number cell, or a mail-merge value for a "#" field,
// is rounded to fit (FitNumber), and one whose whole part cannot fit stops
// the reading (kNumberTooLarge). A first field that would
// begin with "/" or "\" gets "@" in its place, so that the record never
// reads as deleted or as the end of the data.
#ifndef KX_IMPORT_IMPORT_READER_H_
#define KX_IMPORT_IMPORT_READER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_layout.h"
#include "platform/text_file_reader.h"

namespace kx {

enum class ImportFormat { kMailMerge = 1, kText = 2, kDif = 3 };

// Where the lines of an import come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its end; false at the end. May throw FileError.
  virtual bool ReadLine(std::string* line) = 0;
};

// The lines of the input file.
class FileLineSource : public LineSource {
 public:
  explicit FileLineSource(const std::filesystem::path& path) { reader_.Open(path); }
  bool ReadLine(std::string* line) override { return reader_.ReadLine(line); }

 private:
  TextFileReader reader_;
};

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

enum class ReadOutcome {
  kRecord,
  kEnd,              // the input is at its end ("EOD" in a DIF)
  kEndsInsideTuple,  // a DIF file that stops in the middle of a tuple
  kNumberTooLarge,   // a number whose whole part does not fit its field
};

// Where a number did not fit.
struct NumberOverflow {
  int line = 0;            // of the input file, from 1
  std::string field;       // the field's name
  int length = 0;          // and length
  std::string number;      // as read
};

class RecordReader {
 public:
  RecordReader(LineSource& input, ImportFormat format, const Layout& layout)
      : input_(input), format_(format), layout_(layout) {}

  // The next data record (L bytes and a carriage return). Throws FileError
  // when the input cannot be read.
  ReadOutcome Next(std::string* record);
  // After kNumberTooLarge: the number and where it stands.
  const NumberOverflow& overflow() const { return overflow_; }

 private:
  bool ReadLine();
  ReadOutcome NextDif(std::string* record);
  void Put(int field, std::string_view value, std::string* record) const;
  // Puts a number fitted to its field; false (overflow() set, naming the
  // number `as_read`) when it cannot fit.
  bool PutNumber(int field, std::string_view number, std::string_view as_read, std::string* record);

  LineSource& input_;
  ImportFormat format_;
  const Layout& layout_;
  bool tuple_search_ = true;
  std::string line_;
  int line_number_ = 0;
  NumberOverflow overflow_;
};

}  // namespace kx

#endif  // KX_IMPORT_IMPORT_READER_H_
