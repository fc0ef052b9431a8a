// The pieces of the record commands that other commands share: the
// selection question (a key, #n, +, -, * or \), reading and showing one
// record, and the modify screen that ADD also shows when an entered record
// is not accepted.
#ifndef KX_BASE_RECORD_COMMANDS_H_
#define KX_BASE_RECORD_COMMANDS_H_

#include <string>
#include <string_view>

#include "base/base_session.h"

namespace kx {

// Asks which record, until one is found or the answer is empty; returns its
// index position (and makes it the current position), or 0 for an empty
// answer.
int AskSelection(BaseSession& s);

// Reads index entry p and its data record into the record buffer; returns
// the data record number.
int LoadRecord(BaseSession& s, int position);

// Clears the screen and shows the record buffer under "RECORD #" and p.
void ShowBuffer(BaseSession& s, int position);

// Edits the record buffer field by field under "MODIFYING #" and the
// current position, until the field question is answered empty.
void ModifyScreen(BaseSession& s);

// A line for the prompt row: `text` followed by `tail`, with `text` cut so
// that the whole stays within `room` columns (a longer line would scroll the
// screen).
std::string FitLine(std::string_view text, std::string_view tail, int room);

// The message that a search found `what` nowhere ("SMYTHE not found."),
// fitted to the prompt line with its pause text.
void NotFound(BaseSession& s, std::string_view what);

}  // namespace kx

#endif  // KX_BASE_RECORD_COMMANDS_H_
