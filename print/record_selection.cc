/*
 * Builds a selection from answers at the console and tests records against it. AskSelection
 * collects criteria, each naming a field by its position; IsSelected looks up that field's value
 * in a record and folds the results of CriterionMatches into one answer. The field list given to
 * IsSelected must therefore be in the order AskSelection saw.
 */
#include "print/record_selection.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

#include "common/shell/form_position.h"
#include "common/database/numeric_value.h"
#include "print/format_definition.h"
#include "common/shell/screen.h"

namespace kx {

namespace {

// A number as single precision holds it; values beyond its range become
// infinities of their sign, so that they still compare in order.
float SinglePrecision(double value) {
  if (std::isnan(value)) return 0.0f;
  // Checked before the cast, because converting a double outside float's range is undefined. Two
  // values such as 1e39 and 1e40 both become infinity and compare equal.
  if (value > FLT_MAX) return INFINITY;
  if (value < -FLT_MAX) return -INFINITY;
  return static_cast<float>(value);
}

bool NumericMatch(CompareOp op, std::string_view field_value, std::string_view value) {
  // Both sides are rounded alike, so a stored and a typed number meet at the same float; 16777217
  // and 16777216 count as equal.
  const float x = SinglePrecision(NumericValue(field_value));
  const float y = SinglePrecision(NumericValue(value));
  switch (op) {
    case CompareOp::kLess: return x < y;
    case CompareOp::kEqual: return x == y;
    case CompareOp::kGreater: return x > y;
    case CompareOp::kNotEqual: return x != y;
  }
  return false;
}

// Character codes compared as unsigned bytes, so that codes above 127 sort
// after the letters.
int CompareCodes(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool CriterionMatches(const SelectionCriterion& criterion, bool numeric, std::string_view field_value) {
  const std::string_view v = criterion.value;
  if (numeric) return NumericMatch(criterion.op, field_value, v);

  // The value is never longer than its field when typed; a longer one (a
  // field shorter than the value) compares against the whole field.
  const std::string_view prefix = field_value.substr(0, v.size());
  const bool scan = !v.empty() && v[0] == '>';
  // With ">STIN" the field "AUSTIN" holds "STIN", so = matches and <> does not. A lone ">" leaves
  // an empty text, which find locates in every field: = then matches all values and <> none.
  const bool occurs = scan && field_value.find(v.substr(1)) != std::string_view::npos;
  switch (criterion.op) {
    case CompareOp::kEqual: return prefix == v || occurs;
    case CompareOp::kNotEqual: return scan ? !occurs : prefix != v;
    case CompareOp::kLess: return CompareCodes(prefix, v) < 0;
    // Only the prefix counts: with value "A", "ADAMS" is cut to "A" and is not greater, while
    // "BROWN" is cut to "B" and is.
    case CompareOp::kGreater: return CompareCodes(prefix, v) > 0;
  }
  return false;
}

bool IsSelected(const Selection& selection, const std::vector<FieldDef>& fields,
                const std::vector<std::string>& values) {
  if (selection.all) return true;
  // Stays false when there are no criteria, so a selection with all unset and an empty list
  // selects nothing.
  bool result = false;
  char previous = 'E';
  for (size_t k = 0; k < selection.criteria.size() && k < static_cast<size_t>(kMaxCriteria); ++k) {
    const SelectionCriterion& c = selection.criteria[k];
    // A negative position wraps to a huge size_t, so the bounds checks below treat it as out of
    // range: an empty, non-numeric value.
    const auto f = static_cast<size_t>(c.field);
    const bool numeric = f < fields.size() && IsNumericField(fields[f].name);
    const std::string_view value = f < values.size() ? std::string_view(values[f]) : std::string_view();
    const bool match = CriterionMatches(c, numeric, value);
    if (k == 0) {
      result = match;
    } else if (previous == 'O') {
      // The connector joins the whole result so far to this match: true O false A false gives
      // (true or false) and false, which is false; with And binding first it would be true.
      result = result || match;
    } else {
      result = result && match;
    }
    if (c.connector == 'E') break;
    previous = c.connector;
  }
  return result;
}

Selection AskSelection(PrintSession& s) {
  ConsoleInput& input = s.input;
  Console& console = s.console;
  const std::vector<FieldDef>& fields = s.fields();
  Selection selection;
  const std::string all = input.Ask(InputRequest{
      .prompt = "List All records or Selected (A or S):", .allowed = "AAaaSSss", .min = 1, .max = 1, .upper = true});
  ClearScreen(console);
  if (all == "A") return selection;

  selection.all = false;
  for (int k = 1; k <= kMaxCriteria; ++k) {
    ShowFieldNames(s);
    console.NewLine();

    SelectionCriterion criterion;
    for (;;) {
      const std::string name = input.Ask(InputRequest{.prompt = NumberText(k) + ". Field to Select on:",
                                                      .allowed = std::string(kAnyCharacter),
                                                      .min = 1,
                                                      .max = 12});
      criterion.field = FindField(fields, name);
      if (criterion.field >= 0) break;
    }
    WriteAt(console, FormRow(criterion.field + 1), LabelColumn(criterion.field + 1) + 13,
            std::string(1, static_cast<char>(kFieldMarker)));

    for (;;) {
      const std::string how =
          input.Ask(InputRequest{.prompt = "Compare how?   >,<,=,<> ", .allowed = "<>", .min = 1, .max = 2});
      if (how == "<") criterion.op = CompareOp::kLess;
      if (how == "=") criterion.op = CompareOp::kEqual;
      if (how == ">") criterion.op = CompareOp::kGreater;
      if (how == "<>") criterion.op = CompareOp::kNotEqual;
      // A two-character answer other than "<>", such as "=<", sets no operator and is asked for
      // again.
      if (how.size() == 1 || how == "<>") break;
    }

    const bool scan_allowed = criterion.op == CompareOp::kEqual || criterion.op == CompareOp::kNotEqual;
    WriteAt(console, kScreenRows - 1, 1,
            scan_allowed ? "Compared to value:( >xxx permitted )" : "Compared to value:");
    const int length = fields[static_cast<size_t>(criterion.field)].length;
    criterion.value = input.Ask(
        InputRequest{.prompt = "", .allowed = std::string(kAnyCharacter), .min = 1, .max = std::clamp(length, 1, 99)});

    criterion.connector = input.Ask(InputRequest{
        .prompt = "And, Or, or End (A,O,E):", .allowed = "AAaaOOooEEee", .min = 1, .max = 1, .upper = true})[0];
    selection.criteria.push_back(criterion);
    // After the tenth criterion the loop ends whatever the connector; a last 'A' or 'O' then joins
    // nothing, since IsSelected runs out of criteria.
    if (criterion.connector == 'E') break;
  }
  return selection;
}

}  // namespace kx
