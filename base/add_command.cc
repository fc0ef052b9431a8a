#include "base/commands.h"

namespace kx {

// Adding records comes with the record commands; until then ADD returns to
// the menu.
void AddCommand(BaseSession&) {}

}  // namespace kx
