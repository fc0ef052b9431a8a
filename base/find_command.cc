#include "base/commands.h"

namespace kx {

// Finding records; until built, FIN returns to the menu.
void FindCommand(BaseSession&) {}

}  // namespace kx
