/*
 * Draws the record form on the console, labels first and then values or lengths beside them, and
 * marks a looked-up field in the column just left of its value.
 */
#include "base/record_form.h"

#include <cstdio>

#include "common/shell/screen.h"

namespace kx {

void ShowLabels(BaseSession& s) {
  for (int i = 1; i <= s.field_count(); ++i) {
    WriteAt(s.console, FormRow(i), LabelColumn(i), ShownName(s.layout.fields[i - 1].name));
  }
}

void ShowForm(BaseSession& s, const std::vector<std::string>& values) {
  ShowLabels(s);
  for (int i = 1; i <= s.field_count(); ++i) {
    // Fields beyond the end of `values` are written as empty text.
    std::string_view v = static_cast<size_t>(i) <= values.size() ? std::string_view(values[i - 1]) : "";
    WriteAt(s.console, FormRow(i), ValueColumn(i), v);
  }
}

void ShowFieldLengths(BaseSession& s) {
  ShowLabels(s);
  for (int i = 1; i <= s.field_count(); ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", s.layout.fields[i - 1].length);
    WriteAt(s.console, FormRow(i), ValueColumn(i), text);
  }
}

int LookupField(BaseSession& s, std::string_view typed) {
  if (typed.empty()) return 0;
  // A miss is -1 from FindField, so adding 1 gives 0, while a hit becomes a field number counted
  // from 1.
  const int i = FindField(s.layout.fields, typed) + 1;
  if (i > 0) WriteAt(s.console, FormRow(i), ValueColumn(i) - 1, std::string(1, static_cast<char>(kFieldMarker)));
  return i;
}

}  // namespace kx
