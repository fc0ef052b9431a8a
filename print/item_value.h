// The value of a format item for one record as reports, labels and clones
// take it, and its part in the totals: the value of a numeric field and of
// a computed column is added to the item's total and subtotal (the same
// sums whichever of them is written).
#ifndef KX_PRINT_ITEM_VALUE_H_
#define KX_PRINT_ITEM_VALUE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "print/report_format.h"
#include "print/report_layout.h"

namespace kx {

// Field `field` (0-based, within `fields`) with the record's `value`:
// fitted to the field's length and, for a numeric field, right-aligned
// within it (RightAligned) and its number added to the sums.
std::string FieldItemValue(const std::vector<FieldDef>& fields, size_t field, std::string_view value,
                           ReportTotals& totals);

// A computed column's value in its width and decimals, the value added to
// the sums; nothing for a column without an expression.
std::optional<std::string> ComputedItemValue(const FormatItem& item, const std::vector<FieldDef>& fields,
                                             const std::vector<std::string>& values, ReportTotals& totals);

}  // namespace kx

#endif  // KX_PRINT_ITEM_VALUE_H_
