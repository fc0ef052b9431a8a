#include "base/commands.h"

namespace kx {

// Renaming fields and setting up smart keys; until built, these return to
// the menu.
void NamesCommand(BaseSession&) {}
void KeysCommand(BaseSession&) {}

}  // namespace kx
