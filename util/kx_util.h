// The utilities program: copies a database (a protected one byte for byte),
// renames it, deletes it, merges a second database into a first one, and
// leads on to the export program or back to the main program.
//
// The main program's utilities menu hands over with the choice digit in
// front of the database string ("1A:CLIENTS"): the chosen utility runs at
// once, and after it, or when no choice came, the program's own utilities
// menu is shown until the user leaves. Escape at any question leads back to
// that menu.
//
// Back in the main program, the database string follows a rename of the
// open database and is empty once that database is deleted; the access code
// goes back as it came, whatever codes were typed for other databases.
//
// Given a utility and its databases on the command line it does that one
// with no question: "kx-util copy A:CLIENTS B:BACKUP".
#ifndef KX_UTIL_KX_UTIL_H_
#define KX_UTIL_KX_UTIL_H_

#include "common/shell/job.h"
#include "common/shell/program.h"
#include "common/shell/program_arguments.h"

namespace kx {

extern const ProgramInfo kKxUtilInfo;

ProgramExit RunKxUtil(Platform& platform, ChainContext& context);

// The same utilities from the command line: copy, rename, delete, merge.
int KxUtilJob(JobHost& host, int argc, const char* const* argv);

}  // namespace kx

#endif  // KX_UTIL_KX_UTIL_H_
