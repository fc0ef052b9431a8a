/*
 * Converts a format file's text to a list of items and back, and measures and checks that list.
 * Each item keeps its line as stored beside the parsed values, and writing uses the stored line,
 * so a format that is read and written again keeps its item lines. Parsing does not reject a
 * number that is too large but keeps it as a value that FormatProblem reports. Widths and the
 * numbering of computed columns are missing until MeasureFormat has run, and it must run again
 * when the items change.
 */
#include "print/report_format.h"

#include <algorithm>
#include <cmath>

#include "common/database/numeric_value.h"

namespace kx {

namespace {

// Numbers of stored items are whole numbers; one beyond any sensible range
// is kept as this, which no check lets through.
constexpr int kOutOfRange = 1000000;

int StoredNumber(double value) {
  // The negated test also catches NaN, which fails every comparison. It has to come before the
  // cast, since converting a double that does not fit an int is undefined.
  if (!(std::fabs(value) < kOutOfRange)) return value < 0 ? -kOutOfRange : kOutOfRange;
  return static_cast<int>(RoundHalfAway(value));
}

bool TakeOption(ReportFormat& format, std::string_view code) {
  TitleOptions& o = format.options;
  if (code == "0H") {
    o.headings = HeadingMode::kNone;
  } else if (code == "1H") {
    o.headings = HeadingMode::kFirstLine;
  } else if (code == "0D") {
    o.no_detail = true;
  } else if (code == "0T") {
    o.no_totals = true;
  } else if (code == "0C") {
    o.pause_each_page = true;
  } else {
    return false;
  }
  // Codes are collected in the order they stood, so that FormatFileText can put them back in front
  // of the title.
  format.option_codes += code;
  return true;
}

}  // namespace

int ReportFormat::computed_count() const {
  return static_cast<int>(
      std::count_if(items.begin(), items.end(), [](const FormatItem& i) { return i.kind == ItemKind::kComputed; }));
}

void SetTitle(ReportFormat& format, std::string_view typed) {
  // Cleared first, so a second title line replaces the options of the first and does not add to
  // them.
  format.options = TitleOptions{};
  format.option_codes.clear();
  while (typed.size() >= 2 && TakeOption(format, typed.substr(0, 2))) typed.remove_prefix(2);
  // From "0T1HMONTHLY SALES" the loop takes 0T and 1H and stops at MO, leaving "MONTHLY SALES".
  format.title = std::string(typed);
}

FormatItem ParseItemLine(std::string_view line) {
  FormatItem item;
  item.stored = std::string(line);
  // An empty line has no first character; the zero stands in for it and leads to the number
  // branch.
  const char first = line.empty() ? '\0' : line[0];
  if (first == '(') {
    item.kind = ItemKind::kComputed;
    item.computed = ParseComputedColumn(line);
    return item;
  }
  if (first == '=') {
    item.kind = ItemKind::kTab;
    item.number = StoredNumber(NumericValue(line.substr(1)));
    return item;
  }
  if (first == '"') {
    item.kind = ItemKind::kText;
    std::string_view text = line.substr(1);
    // The closing quotation mark may be absent. The opening one is already gone, so a line of one
    // mark alone gives an empty text.
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    item.text = std::string(text);
    return item;
  }
  const int n = StoredNumber(NumericValue(line));
  // The two codes must be tested before n < 0, or -998 would become 998 blanks. An ordinary -5 is
  // kept as a count of 5.
  if (n == 0) {
    item.kind = ItemKind::kLineBreak;
  } else if (n == kRecordNumberCode) {
    item.kind = ItemKind::kRecordNumber;
  } else if (n == kBackspaceCode) {
    item.kind = ItemKind::kBackspace;
  } else if (n < 0) {
    item.kind = ItemKind::kBlanks;
    item.number = -n;
  } else {
    item.kind = ItemKind::kField;
    item.number = n;
  }
  return item;
}

// Most items are followed by one blank, hence the + 1: a field of length 15 at the start of a line
// brings the width to 16. A tab sets the width outright, whatever came before it.
int WidthAfter(const FormatItem& item, int width, const std::vector<FieldDef>& fields) {
  switch (item.kind) {
    case ItemKind::kField: {
      const size_t i = static_cast<size_t>(item.number - 1);
      // A field number the database does not have counts as length 0, so a format can be measured
      // before it is checked.
      return width + (item.number >= 1 && i < fields.size() ? fields[i].length : 0) + 1;
    }
    case ItemKind::kLineBreak: return 0;
    case ItemKind::kRecordNumber: return width + 5;
    case ItemKind::kBackspace: return width - 1;
    case ItemKind::kBlanks: return width + item.number + 1;
    case ItemKind::kText: return width + static_cast<int>(item.text.size()) + 1;
    case ItemKind::kTab: return item.number;
    case ItemKind::kComputed: return width + item.computed.width;
  }
  return width;
}

void MeasureFormat(ReportFormat& format, const std::vector<FieldDef>& fields) {
  int width = 0, widest = 0;
  bool breaks = false;
  int computed = 0;
  for (FormatItem& item : format.items) {
    if (item.kind == ItemKind::kLineBreak) {
      breaks = true;
      // The finished line must be recorded here, because WidthAfter sets the width back to 0 for a
      // line break.
      widest = std::max(widest, width);
    }
    // Numbered afresh on each call, so measuring a format again does not run the numbers on.
    if (item.kind == ItemKind::kComputed) item.computed_index = ++computed;
    width = WidthAfter(item, width, fields);
  }
  // The last line has no break after it and is taken into account here.
  widest = std::max(widest, width);
  format.widest_line = widest;
  format.label_mode = breaks;
  format.report_width = breaks ? widest : width;
}

// Only the option codes, the title and the stored lines reach the file. A change to an item's
// number or to the options alone would not be saved.
std::string FormatFileText(const ReportFormat& format) {
  std::string out = ":" + format.option_codes + format.title + "\r\n";
  for (const FormatItem& item : format.items) out += item.stored + "\r\n";
  return out;
}

ReportFormat ParseFormatFile(std::string_view bytes) {
  ReportFormat format;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // A last line without a line feed is still taken whole, and the view is then emptied, which
    // ends the loop.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The end-of-file mark of older editors is no line.
    if (bytes.empty() && line == "\x1A") break;
    if (!line.empty() && line[0] == ':') {
      // A later title line replaces the title and options but leaves the items read so far.
      SetTitle(format, line.substr(1));
    } else {
      format.items.push_back(ParseItemLine(line));
    }
  }
  return format;
}

// The text returned has no subject, such as "has more than", so the caller puts the format's name
// or the like in front.
std::optional<std::string> FormatProblem(const ReportFormat& format, int field_count) {
  if (static_cast<int>(format.items.size()) > kMaxFormatItems) {
    return "has more than" + InlineNumber(kMaxFormatItems) + "items";
  }
  if (format.computed_count() > kMaxComputedColumns) {
    return "has more than" + InlineNumber(kMaxComputedColumns) + "computed columns";
  }
  for (const FormatItem& item : format.items) {
    switch (item.kind) {
      case ItemKind::kField:
        // There is no test for numbers below 1, as ParseItemLine makes 0 and negative numbers into
        // other kinds.
        if (item.number > field_count) {
          return "uses field" + NumberText(item.number) + ", this database has" + NumberText(field_count);
        }
        break;
      case ItemKind::kBlanks:
        if (item.number > kMaxBlanks) return "has more than" + InlineNumber(kMaxBlanks) + "blanks in one item";
        break;
      case ItemKind::kTab:
        // The sign of a tab is kept when it is parsed, so a far negative column has to be caught
        // as well.
        if (std::abs(item.number) > kMaxTabColumn) return "has a tab beyond column" + NumberText(kMaxTabColumn);
        break;
      default: break;
    }
  }
  return std::nullopt;
}

}  // namespace kx
