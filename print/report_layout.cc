/*
 * Turns the item list of a format into pieces of text for a LineSink, once for the headings, once
 * for the underline and once per record for the detail. The three walks go through the same items
 * and give each its width plus a separating blank, which is what keeps the columns beneath each
 * other. The state they share is the sink's line length: Write and EndLine maintain it, and
 * TabToColumn reads it to decide how far to go. The detail walk also adds to the totals, whether
 * or not its values are shown.
 */
#include "print/report_layout.h"

#include <algorithm>
#include <optional>

#include "common/database/numeric_value.h"
#include "print/item_value.h"

namespace kx {

namespace {

// Field numbers count from 1. The static empty string gives an out-of-range number something to
// refer to, since a reference to a temporary would dangle.
const std::string& FieldName(const std::vector<FieldDef>& fields, int number) {
  static const std::string kNone;
  return number >= 1 && static_cast<size_t>(number) <= fields.size() ? fields[static_cast<size_t>(number - 1)].name
                                                                     : kNone;
}

int FieldLength(const std::vector<FieldDef>& fields, int number) {
  return number >= 1 && static_cast<size_t>(number) <= fields.size() ? fields[static_cast<size_t>(number - 1)].length
                                                                     : 0;
}

// Negative counts become 0, because cast to size_t they would ask for an enormous string.
std::string Blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

}  // namespace

void TabToColumn(int column, LineSink& out) {
  if (column < 1) return;
  // Columns count from 1, so a line of 11 characters already covers column 5 and has to end first.
  // The length is read again below, after that reset: 5 - 1 - 0 = 4 blanks. From 14 characters to
  // column 20 it is 20 - 1 - 14 = 5.
  if (out.line_length() >= column) out.EndLine();
  out.Write(Blanks(column - 1 - out.line_length()));
}

std::string RecordNumberText(int position) {
  std::string digits = std::to_string(position);
  // Position 7 gives three blanks, the digit and a blank. Five digits get no padding and push the
  // rest of the line one column to the right.
  return Blanks(4 - static_cast<int>(digits.size())) + digits + " ";
}

void LineSink::Write(std::string_view piece) {
  if (piece.empty()) return;
  PutPiece(piece);
  for (char c : piece) {
    if (c == '\b') {
      // The backspace itself still goes to the output; only the count goes back. It stops at 0, so
      // a backspace at the start of a line cannot make a later tab write too many blanks.
      line_length_ = std::max(line_length_ - 1, 0);
    } else {
      ++line_length_;
    }
  }
}

void LineSink::EndLine() {
  PutLineEnd();
  line_length_ = 0;
}

std::string RightAligned(std::string_view value) {
  // The length never changes: "12.5" followed by four blanks becomes four blanks followed by
  // "12.5". Leading blanks belong to the kept part, and a value of blanks alone comes back the
  // same.
  size_t end = value.find_last_not_of(' ');
  std::string_view kept = end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
  return std::string(value.size() - kept.size(), ' ') + std::string(kept);
}

void WriteDetail(const ReportFormat& format, const std::vector<FieldDef>& fields,
                 const std::vector<std::string>& values, int position, ReportTotals& totals, LineSink& out) {
  const bool detail = !format.options.no_detail;
  for (const FormatItem& item : format.items) {
    switch (item.kind) {
      case ItemKind::kField: {
        const size_t i = static_cast<size_t>(item.number - 1);
        // A field the record or the database does not have is skipped entirely, so it adds nothing
        // to the totals either.
        if (item.number < 1 || i >= values.size() || i >= fields.size()) break;
        // Fetched before the detail check because this call also adds to the totals, which must be
        // right under "0D" too.
        const std::string value = FieldItemValue(fields, i, values[i], totals);
        if (detail) {
          out.Write(value);
          out.Write(" ");
        }
        break;
      }
      case ItemKind::kLineBreak:
        if (detail) out.EndLine();
        break;
      case ItemKind::kRecordNumber:
        if (detail) out.Write(RecordNumberText(position));
        break;
      case ItemKind::kBackspace:
        if (detail) out.Write("\b");
        break;
      case ItemKind::kBlanks:
        // One more than the item's number: -2 writes three blanks, in step with the measured
        // width.
        if (detail) out.Write(Blanks(item.number + 1));
        break;
      case ItemKind::kText: out.Write(item.text + " "); break;
      case ItemKind::kTab: TabToColumn(item.number, out); break;
      case ItemKind::kComputed: {
        // An item without a value, such as one whose parenthesis is never closed, writes not even
        // its separating blank.
        const std::optional<std::string> value = ComputedItemValue(item, fields, values, totals);
        if (value && detail) out.Write(*value + " ");
        break;
      }
    }
  }
}

namespace {

void WriteHeadingLines(const ReportFormat& format, const std::vector<FieldDef>& fields, LineSink& out) {
  // Two flags are needed because a text leaves only blanks in the headings. Those blanks count as
  // something on the line but not as a heading, so the next break does not end the line. After a
  // line holding just "AT", the headings of the following line start behind three blanks.
  bool heading_on_line = false;
  bool anything_on_line = false;
  for (const FormatItem& item : format.items) {
    std::string piece;
    bool heading = true;
    switch (item.kind) {
      case ItemKind::kField:
        piece = FitToLength(FieldName(fields, item.number), FieldLength(fields, item.number)) + " ";
        break;
      case ItemKind::kRecordNumber: piece = "RCD. "; break;
      case ItemKind::kBackspace: piece = "\b"; break;
      case ItemKind::kBlanks: piece = Blanks(item.number + 1); break;
      case ItemKind::kText:
        piece = Blanks(static_cast<int>(item.text.size()) + 1);
        heading = false;
        break;
      case ItemKind::kTab:
        TabToColumn(item.number, out);
        // A tab to column 1 can leave a new, empty line, so the flag is taken from the length and
        // not simply set.
        anything_on_line = out.line_length() > 0;
        continue;
      case ItemKind::kComputed:
        piece = FitToLength(item.computed.name, std::max(item.computed.width, 0)) + " ";
        break;
      case ItemKind::kLineBreak:
        // A line of texts alone has no headings: the next line goes on from it.
        if (heading_on_line) {
          out.EndLine();
          heading_on_line = anything_on_line = false;
        }
        if (format.options.headings == HeadingMode::kFirstLine) {
          // Reached with something on the line only when it held texts alone; a line with headings
          // was ended just above.
          if (anything_on_line) out.EndLine();
          return;
        }
        // Skips the code after the switch, which would mark the new line as holding a heading.
        continue;
    }
    out.Write(piece);
    heading_on_line = heading_on_line || heading;
    anything_on_line = true;
  }
  // The last heading line ends before the underline begins.
  if (anything_on_line) out.EndLine();
}

// Under the first line of the format only.
void WriteUnderline(const ReportFormat& format, const std::vector<FieldDef>& fields, LineSink& out) {
  // Dashes cover the full field length, as the fitted heading does: a field of length 2 named NAME
  // gets "NA" above and two dashes below.
  for (const FormatItem& item : format.items) {
    switch (item.kind) {
      case ItemKind::kField:
        out.Write(std::string(static_cast<size_t>(FieldLength(fields, item.number)), '-') + " ");
        break;
      case ItemKind::kRecordNumber: out.Write("---- "); break;
      case ItemKind::kBackspace: out.Write("\b"); break;
      case ItemKind::kBlanks: out.Write(Blanks(item.number + 1)); break;
      case ItemKind::kText: out.Write(Blanks(static_cast<int>(item.text.size()) + 1)); break;
      case ItemKind::kTab: TabToColumn(item.number, out); break;
      case ItemKind::kComputed:
        out.Write(std::string(static_cast<size_t>(std::max(item.computed.width, 0)), '-') + " ");
        break;
      // Stops at the first break, so the line end after the loop serves formats without one.
      case ItemKind::kLineBreak: out.EndLine(); return;
    }
  }
  out.EndLine();
}

}  // namespace

void WriteHeadings(const ReportFormat& format, const std::vector<FieldDef>& fields, LineSink& out) {
  // This has to leave the sink at the start of a line, or tabs in the underline would count from
  // the headings. HeadingMode::kNone is not looked at here: a call writes headings in that mode
  // too.
  WriteHeadingLines(format, fields, out);
  WriteUnderline(format, fields, out);
}

}  // namespace kx
