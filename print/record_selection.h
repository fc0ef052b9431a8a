// Which records a report lists: all of them, or those that meet up to ten
// conditions on field values, joined by And / Or and applied strictly from
// left to right as they were entered (no precedence).
//
// A condition compares one field of the record with the value typed:
//   numeric field (name ending "#"): both read as numbers and rounded to
//     single precision before they are compared;
//   other fields: the first len(value) characters of the field, compared by
//     character code. With "=" and "<>" a value beginning with ">" is also a
//     scan value: the text after the ">" is looked for anywhere in the field.
#ifndef KX_PRINT_RECORD_SELECTION_H_
#define KX_PRINT_RECORD_SELECTION_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "print/print_session.h"

namespace kx {

inline constexpr int kMaxCriteria = 10;

enum class CompareOp { kLess, kEqual, kGreater, kNotEqual };

struct SelectionCriterion {
  int field = 0;  // 0-based position in the field list
  CompareOp op = CompareOp::kEqual;
  std::string value;    // exactly as typed
  char connector = 'E';  // 'A', 'O' or 'E'
};

struct Selection {
  bool all = true;
  std::vector<SelectionCriterion> criteria;  // 1 to 10 when not all
};

// Whether one condition holds for a field value as stored (trailing blanks
// kept).
bool CriterionMatches(const SelectionCriterion& criterion, bool numeric, std::string_view field_value);

// Whether the record whose field values are `values` is listed.
bool IsSelected(const Selection& selection, const std::vector<FieldDef>& fields,
                const std::vector<std::string>& values);

// The selection dialogue. Escape at any question throws EscapePressed.
Selection AskSelection(PrintSession& s);

}  // namespace kx

#endif  // KX_PRINT_RECORD_SELECTION_H_
