// Numbers for a "#" field as people and spreadsheets write them.
//
// A value made only of the characters a numeric field takes when typed
// (digits, "-", ".", "+", blank, D, E, d, e, apostrophe and quotation mark)
// is in the typed form (IsTypedNumberText). Spreadsheets write numbers in
// other ways as well: with grouping ("1,234.50", "1 234,50", "1.234,50",
// "1'234.50"), with a currency sign or code before or after ("$12", "12 €",
// "EUR 12", "-$3") and with a trailing percent sign ("5%").
//
// ReadSpreadsheetNumber takes such a value as it stands in the file (UTF-8
// or code page 437 bytes), before it is brought to code page 437, so that
// signs the code page lacks ("€", a narrow no-break space) are taken off
// rather than turned into "EUR" or "?". It reads the rest both ways: with a
// decimal point (commas, blanks and apostrophes group the digits by three)
// and with a decimal comma (points, blanks and apostrophes group). A reading
// is the plain number: an optional minus, the digits of the whole part (no
// zeros before them) and, after a point, the decimals as written:
// "1.234,50" gives "1234.50", "0,5" gives ".5".
//
// A value that only one of the two ways reads shows its decimal separator
// ("1,234.50" and "12.5" a point, "1.234,50" and "12,5" a comma); one that
// both read ("1,234", "12") shows neither.
#ifndef KX_IMPORT_SPREADSHEET_NUMBER_H_
#define KX_IMPORT_SPREADSHEET_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/text_charset.h"

namespace kx {

// True when every character is one the entry of a numeric field takes.
bool IsTypedNumberText(std::string_view text);

struct NumberReadings {
  std::optional<std::string> point;  // read with a decimal point
  std::optional<std::string> comma;  // read with a decimal comma

  bool any() const { return point.has_value() || comma.has_value(); }
  bool shows_point() const { return point.has_value() && !comma.has_value(); }
  bool shows_comma() const { return comma.has_value() && !point.has_value(); }
};

NumberReadings ReadSpreadsheetNumber(std::string_view bytes, TextCharset charset);

}  // namespace kx

#endif  // KX_IMPORT_SPREADSHEET_NUMBER_H_
