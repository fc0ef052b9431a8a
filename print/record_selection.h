// Which records a report lists: all of them, or those that meet up to ten
// conditions on field values, asked anew in every report cycle.
#ifndef KX_PRINT_RECORD_SELECTION_H_
#define KX_PRINT_RECORD_SELECTION_H_

#include <string>
#include <vector>

#include "common/field_layout.h"
#include "print/print_session.h"

namespace kx {

struct Selection {
  bool all = true;
};

// Asks which records to list.
Selection AskSelection(PrintSession& s);

// Whether a record with these field values is listed.
bool IsSelected(const Selection& selection, const std::vector<FieldDef>& fields,
                const std::vector<std::string>& values);

}  // namespace kx

#endif  // KX_PRINT_RECORD_SELECTION_H_
