/*
 * Turns a record's field or computed column into its text and adds numeric values to the caller's
 * totals and subtotals, so a repeated call counts the record twice.
 */
#include "print/item_value.h"

#include "common/database/numeric_value.h"
#include "print/computed_column.h"

namespace kx {

std::string FieldItemValue(const std::vector<FieldDef>& fields, size_t field, std::string_view value,
                           ReportTotals& totals) {
  const FieldDef& def = fields[field];
  if (!IsNumericField(def.name)) return FitToLength(value, def.length);
  std::string shown = RightAligned(FitToLength(value, def.length));
  // Read from the fitted text, so the totals add what the column shows; field 0 adds to slot 1.
  const double v = NumericValue(shown);
  totals.field_total[field + 1] += v;
  totals.field_subtotal[field + 1] += v;
  return shown;
}

std::optional<std::string> ComputedItemValue(const FormatItem& item, const std::vector<FieldDef>& fields,
                                             const std::vector<std::string>& values, ReportTotals& totals) {
  const ComputedColumn& c = item.computed;
  if (!c.has_expression) return std::nullopt;
  const double v = EvaluateExpression(c.expression, fields, values);
  const size_t k = static_cast<size_t>(item.computed_index);
  if (k >= 1 && k < totals.computed_total.size()) {
    totals.computed_total[k] += v;
    totals.computed_subtotal[k] += v;
  }
  // Rounding touches only the text: 2.675 with one decimal shows 2.7 but adds 2.675, and a value
  // shown as asterisks still counts.
  return FormatComputedValue(v, c.format_width, c.decimals);
}

}  // namespace kx
