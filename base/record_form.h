// The record form: where field labels and values stand on the screen.
// Field i (1-based) has its label at row (i mod 22) + 2, column
// (i div 22) * 40 + 1, and its value 13 columns further right: fields 1 to
// 21 on rows 3 to 23 of the left half, fields 22 to 41 on rows 2 to 21 of
// the right half.
#ifndef KX_BASE_RECORD_FORM_H_
#define KX_BASE_RECORD_FORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/base_session.h"

namespace kx {

inline int FormRow(int field) { return field % 22 + 2; }
inline int LabelColumn(int field) { return field / 22 * 40 + 1; }
inline int ValueColumn(int field) { return LabelColumn(field) + 13; }

inline constexpr unsigned char kFieldMarker = 17;

void ShowLabels(BaseSession& s);
// Labels and the given values.
void ShowForm(BaseSession& s, const std::vector<std::string>& values);
// Labels and each field's length right-aligned in 3 columns.
void ShowFieldLengths(BaseSession& s);

// The first field, in field order, whose name begins with exactly `typed`
// (case matters); marks it with the triangle left of its value and returns
// its number, or 0 (nothing written). An empty text finds nothing.
int LookupField(BaseSession& s, std::string_view typed);

}  // namespace kx

#endif  // KX_BASE_RECORD_FORM_H_
