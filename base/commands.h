// The commands of the main program's menu. Each runs on the loaded database
// and returns to the menu; Escape inside one (EscapePressed) abandons it and
// the menu is shown again. A command that leaves the program sets
// BaseSession::exit or BaseSession::restart.
#ifndef KX_BASE_COMMANDS_H_
#define KX_BASE_COMMANDS_H_

#include "base/base_session.h"

namespace kx {

void AddCommand(BaseSession& s);         // ADD, F1
void ModifyCommand(BaseSession& s);      // MOD, F2
void DeleteCommand(BaseSession& s);      // DEL, F3
void DisplayCommand(BaseSession& s);     // DIS, F4
void FindCommand(BaseSession& s);        // FIN, F5
void ListCommand(BaseSession& s);        // LIS, F6
void SortCommand(BaseSession& s);        // SOR, F7
void UtilitiesCommand(BaseSession& s);   // EXP, F8
void NamesCommand(BaseSession& s);       // NAM, F9
void EndCommand(BaseSession& s);         // END, F10
void KeysCommand(BaseSession& s);        // KEY

// Prints the quick label of the record buffer (the key delivering code 255).
void PrintQuickLabel(BaseSession& s);

// Writes the smart-key file when the keys were changed in this run.
void SaveSmartKeys(BaseSession& s);

}  // namespace kx

#endif  // KX_BASE_COMMANDS_H_
