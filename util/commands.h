// The utilities of the utilities program. Each asks its questions, does its
// work and returns to the utilities menu; Escape at any of its questions
// (thrown as EscapePressed) leads there too.
#ifndef KX_UTIL_COMMANDS_H_
#define KX_UTIL_COMMANDS_H_

#include <string>

#include "platform/database_lock.h"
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

// Takes the lock of a database for the utility; when another program holds
// it, says so ("... is in use by another program") and returns false.
bool TakeLock(UtilSession& s, LockScope& locks, const std::string& db, LockMode mode);

}  // namespace kx

#endif  // KX_UTIL_COMMANDS_H_
