// The utilities of the utilities program. Each asks its questions, fills
// its request, calls its run (utility_runs.h) and returns to the utilities
// menu; Escape at any of its questions (thrown as EscapePressed) leads there
// too.
#ifndef KX_UTIL_COMMANDS_H_
#define KX_UTIL_COMMANDS_H_

#include "util/util_session.h"

namespace kx {

// Copies a database (as a backup) to another drive or name.
void CopyCommand(UtilSession& s);
// Gives a database a new name on its drive.
void RenameCommand(UtilSession& s);
// Deletes a database's files, without a confirmation question.
void DeleteCommand(UtilSession& s);
// Appends the records of a second database to a first one (merge_command.cc).
void MergeCommand(UtilSession& s);

}  // namespace kx

#endif  // KX_UTIL_COMMANDS_H_
