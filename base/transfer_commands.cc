#include "base/commands.h"

namespace kx {

// Hand-overs, the utilities menu and the end of the program; until built,
// these return to the menu.
void ListCommand(BaseSession&) {}
void SortCommand(BaseSession&) {}
void UtilitiesCommand(BaseSession&) {}
void EndCommand(BaseSession& s) { s.exit = ProgramExit{}; }
void SaveSmartKeys(BaseSession&) {}

}  // namespace kx
