// The record form: each field's label where the field lists of all the
// programs put it (common/shell/form_position.h), and its value 13 columns
// further right.
#ifndef KX_BASE_RECORD_FORM_H_
#define KX_BASE_RECORD_FORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/base_session.h"
#include "common/shell/form_position.h"

namespace kx {

inline int ValueColumn(int field) { return LabelColumn(field) + 13; }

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
