#include "print/record_selection.h"

namespace kx {

// Every record is listed until the selection dialogue is built.
Selection AskSelection(PrintSession& s) { return Selection{}; }

bool IsSelected(const Selection& selection, const std::vector<FieldDef>& fields,
                const std::vector<std::string>& values) {
  return selection.all;
}

}  // namespace kx
