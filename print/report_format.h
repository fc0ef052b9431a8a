// Report formats: what a report writes for one record, item by item, and the
// file NAME.RPT that keeps a format on the database's drive.
//
// A format names fields by their number, so one file serves every database
// of a drive whose fields fit it. NAME.RPT is a text file of lines ending
// with CR LF:
//   :<option codes><title>       the title line, e.g. ":0T1HMONTHLY SALES"
//   <item>                       one line per item, in format order
// with the items in their stored form:
//   " 3"          field 3 (a number with its leading blank)
//   "0"           line break (any line that reads as the number 0)
//   "-998"        the record number
//   "-999"        a backspace
//   "-5"          5 blanks
//   "\"TEXT\""    a text
//   "=40"         a tab to column 40
//   "(A#*B#)X:8.2" a computed column (see computed_column.h)
// Lines are read whole; a ":" line may stand anywhere and sets the title.
#ifndef KX_PRINT_REPORT_FORMAT_H_
#define KX_PRINT_REPORT_FORMAT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "print/computed_column.h"

namespace kx {

inline constexpr int kMaxFormatItems = 99;
inline constexpr int kMaxComputedColumns = 21;
inline constexpr int kMaxTitleLength = 39;
// Blanks items stop short of the two stored numbers with another meaning.
inline constexpr int kMaxBlanks = 997;
// Tabs beyond this column are no column of any report.
inline constexpr int kMaxTabColumn = 999;

// The longest item line: an answer of the format definition screen (at most
// 99 characters) and the quotation mark that closes a text.
inline constexpr int kMaxItemLength = 100;
// The largest NAME.RPT: the title line (":", the title with its options) and
// 99 item lines, each with its CR LF, and an end-of-file mark. A larger file
// is damaged and is not read.
inline constexpr size_t kMaxFormatFileBytes = (1 + kMaxTitleLength + 2) + kMaxFormatItems * (kMaxItemLength + 2) + 1;

inline constexpr int kRecordNumberCode = -998;
inline constexpr int kBackspaceCode = -999;

enum class ItemKind { kField, kLineBreak, kRecordNumber, kBackspace, kBlanks, kText, kTab, kComputed };

struct FormatItem {
  ItemKind kind = ItemKind::kLineBreak;
  // Field number (1-based), blanks count or tab column.
  int number = 0;
  // The text without its quotation marks (text items).
  std::string text;
  // Computed columns only; `computed_index` counts them from 1.
  ComputedColumn computed;
  int computed_index = 0;
  // The line as it is stored in the file.
  std::string stored;
};

enum class HeadingMode { kAll, kNone, kFirstLine };

struct TitleOptions {
  HeadingMode headings = HeadingMode::kAll;  // "0H", "1H"
  bool no_detail = false;                    // "0D"
  bool no_totals = false;                    // "0T"
  bool pause_each_page = false;              // "0C"
};

struct ReportFormat {
  std::string title;
  std::string option_codes;  // the codes as they stood in front of the title
  TitleOptions options;
  std::vector<FormatItem> items;

  // Set by MeasureFormat.
  int report_width = 0;
  int widest_line = 0;
  bool label_mode = false;  // the format has at least one line break

  int computed_count() const;
};

// Takes the option codes off the front of a typed or stored title; options
// set before are cleared.
void SetTitle(ReportFormat& format, std::string_view typed);

// The item of a stored line. Throws nothing: any line is some item.
FormatItem ParseItemLine(std::string_view line);

// The width an item brings to the line it stands on.
int WidthAfter(const FormatItem& item, int width, const std::vector<FieldDef>& fields);

// Report width, widest line and label mode, from the items.
void MeasureFormat(ReportFormat& format, const std::vector<FieldDef>& fields);

// The bytes of NAME.RPT.
std::string FormatFileText(const ReportFormat& format);

// The format held in NAME.RPT; not yet measured or checked.
ReportFormat ParseFormatFile(std::string_view bytes);

// Why a format cannot be used with these fields, or nothing when it can:
// a field number outside 1 to N, more than 99 items, more than 21 computed
// columns, or a number too large for its kind.
std::optional<std::string> FormatProblem(const ReportFormat& format, int field_count);

}  // namespace kx

#endif  // KX_PRINT_REPORT_FORMAT_H_
