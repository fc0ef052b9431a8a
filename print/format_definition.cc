#include "print/format_definition.h"

#include <cmath>

#include "common/shell/form_position.h"
#include "common/database/numeric_value.h"
#include "common/shell/screen.h"

namespace kx {

namespace {

constexpr char kQuote = '"';

// Whether a whole number read from an answer lies within [low, high].
bool WithinRange(double value, int low, int high) { return value >= low && value <= high; }

// The item an answer asks for, or nothing (after a beep or a message) when
// it cannot be appended.
std::optional<FormatItem> ItemOfAnswer(PrintSession& s, const ReportFormat& format, const std::string& answer) {
  auto refuse = [&]() -> std::optional<FormatItem> {
    s.console.Beep();
    return std::nullopt;
  };
  if (static_cast<int>(format.items.size()) >= kMaxFormatItems) return refuse();

  if (answer == "/") return ParseItemLine("0");
  if (answer == "*") return ParseItemLine(std::to_string(kRecordNumberCode));
  if (answer[0] == '=') {
    // Stored as typed, so it must read back as the column it sets.
    if (!WithinRange(std::trunc(NumericValue(answer.substr(1))), -kMaxTabColumn, kMaxTabColumn)) return refuse();
    return ParseItemLine(answer);
  }
  if (answer == "<") return ParseItemLine(std::to_string(kBackspaceCode));
  if (answer[0] == kQuote) {
    std::string stored = answer;
    if (stored.size() == 1 || stored.back() != kQuote) stored.push_back(kQuote);
    return ParseItemLine(stored);
  }
  if (answer[0] == '>') {
    // 998 and 999 blanks would read back as the record number and a backspace.
    const double n = NumericValue(answer.substr(1));
    if (!WithinRange(n, 1, kMaxBlanks)) return refuse();
    return ParseItemLine("-" + std::to_string(static_cast<int>(n)));
  }
  if (answer[0] == '(') {
    if (format.computed_count() >= kMaxComputedColumns) return refuse();
    const ComputedColumn c = ParseComputedColumn(answer);
    // Without ")" or the ":" after the name, the column has no name to head it.
    if (!c.has_expression || !c.has_name_end) {
      s.input.Message("FIELD UNKNOWN.");
      return std::nullopt;
    }
    return ParseItemLine(answer);
  }
  const int field = FindField(s.fields(), answer);
  if (field < 0) {
    s.input.Message("FIELD UNKNOWN.");
    return std::nullopt;
  }
  return ParseItemLine(NumberText(field + 1));
}

}  // namespace

void ShowFieldNames(PrintSession& s) {
  ClearScreen(s.console);
  for (int i = 1; i <= s.layout.field_count(); ++i) {
    WriteAt(s.console, FormRow(i), LabelColumn(i), s.fields()[static_cast<size_t>(i - 1)].name);
  }
}

ReportFormat DefineFormat(PrintSession& s) {
  ReportFormat format;
  ShowFieldNames(s);
  int width = 0;
  for (;;) {
    WriteAt(s.console, 24, 1, "Column=" + NumberText(width) + ". Field to List, or action:");
    const std::string answer = s.input.Ask(
        InputRequest{.prompt = "", .allowed = std::string(kAnyCharacter), .max = std::min(s.width() - 2, 99)});
    s.first_question_answered = true;
    if (answer.empty()) break;
    std::optional<FormatItem> item = ItemOfAnswer(s, format, answer);
    if (!item) continue;
    width = WidthAfter(*item, width, s.fields());
    format.items.push_back(std::move(*item));
    if (format.items.back().kind == ItemKind::kField) {
      const int f = format.items.back().number;
      WriteAt(s.console, FormRow(f), LabelColumn(f) + 13,
              std::string(1, static_cast<char>(kFieldMarker)) + NumberText(static_cast<long>(format.items.size())));
    }
  }
  AskTitle(s, format);
  MeasureFormat(format, s.fields());
  return format;
}

void AskTitle(PrintSession& s, ReportFormat& format) {
  constexpr std::string_view kQuestion = "Title of Report:";
  WriteAt(s.console, 24, 1, kQuestion);
  const std::string title =
      s.input.Ask(InputRequest{.prompt = "", .allowed = std::string(kAnyCharacter), .max = kMaxTitleLength});
  SetTitle(format, title);
  WriteAt(s.console, 24, 1, std::string(kQuestion.size(), ' '));
}

}  // namespace kx
