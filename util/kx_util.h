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
#ifndef KX_UTIL_KX_UTIL_H_
#define KX_UTIL_KX_UTIL_H_

#include "common/program.h"

namespace kx {

ProgramExit RunKxUtil(Platform& platform, ChainContext& context);

}  // namespace kx

#endif  // KX_UTIL_KX_UTIL_H_
