#include "base/commands.h"

namespace kx {

// Locating, showing, changing and deleting records; until built, these
// return to the menu.
void ModifyCommand(BaseSession&) {}
void DeleteCommand(BaseSession&) {}
void DisplayCommand(BaseSession&) {}

}  // namespace kx
