// Computed columns of a report: an item such as (PRICE#*QTY#)AMOUNT:10.2
// that writes a number computed from the record's fields and constants.
//
// Its parts: the expression (from the second character up to and including
// the first ")"), the column name (after that ")" up to the next ":"), the
// width w (the one or two characters after the first ":" within the last six
// characters of the item; 8 without one) and the number format (the width v
// after the first ":" that follows the ")" and the decimals d after the
// first "." there; 11 and 2 when either is missing).
//
// The expression is worked strictly from left to right, without precedence:
// (A#-B#*2) is (A - B) x 2. Dividing by 0 divides by 0.000001 instead.
#ifndef KX_PRINT_COMPUTED_COLUMN_H_
#define KX_PRINT_COMPUTED_COLUMN_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"

namespace kx {

inline constexpr double kZeroDivisor = 0.000001;

struct ComputedColumn {
  // False when the item holds no ")": it then computes and writes nothing.
  bool has_expression = false;
  // False when no ":" follows the ")": the name then runs to the end.
  bool has_name_end = false;
  std::string expression;  // "PRICE#*QTY#)", the ")" included
  std::string name;        // "AMOUNT"
  int width = 8;           // w: the width the column adds to the report
  int format_width = 11;   // v: the width of the number written
  int decimals = 2;        // d
};

ComputedColumn ParseComputedColumn(std::string_view item);

// The value of the expression for one record; `values` are the record's
// field values in field order.
double EvaluateExpression(std::string_view expression, const std::vector<FieldDef>& fields,
                          const std::vector<std::string>& values);

// The number as the column writes it, before its separating blank: a blank,
// v - d - 3 digit positions, the point, d decimals and a sign position ("-"
// or a blank), rounded to d decimals. A value that does not fit, or a format
// that leaves no room for the point, is written as v asterisks.
std::string FormatComputedValue(double value, int format_width, int decimals);

}  // namespace kx

#endif  // KX_PRINT_COMPUTED_COLUMN_H_
