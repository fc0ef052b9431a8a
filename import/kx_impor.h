// KX-IMPOR: fills a defined database with the records of a mail-merge,
// fixed-length text, DIF or CSV file, replacing its records or, when the user
// at a terminal says so, adding them after those it holds. Started by the
// user, it asks its questions as plain typed lines, writes its report as
// lines that stay in the terminal, and returns to the system. The import
// itself is ImportFile (database_import.h), given the choices as values.
#ifndef KX_IMPORT_KX_IMPOR_H_
#define KX_IMPORT_KX_IMPOR_H_

#include "common/line_program.h"

namespace kx {

// 0 when the records were imported, 1 when the program stopped on a
// failure it has reported (nothing of the database changed then).
int KxImpor(LinePlatform& platform);

}  // namespace kx

#endif  // KX_IMPORT_KX_IMPOR_H_
