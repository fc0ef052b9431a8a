// KX-IMPOR: fills a defined database with the records of a mail-merge,
// fixed-length text, DIF or CSV file, replacing its records or, when the user
// at a terminal says so, adding them after those it holds. Started by the
// user, it asks its questions as plain typed lines, writes its report as
// lines that stay in the terminal, and returns to the system. The import
// itself is RunImport (database_import.h), given the choices as a request.
//
// Given the input file and the database on the command line it imports with
// no question: "kx-impor B:IN.CSV A:CLIENTS --format csv --add".
#ifndef KX_IMPORT_KX_IMPOR_H_
#define KX_IMPORT_KX_IMPOR_H_

#include "common/shell/job.h"
#include "common/shell/line_program.h"
#include "common/shell/program_arguments.h"

namespace kx {

extern const ProgramInfo kKxImporInfo;

// 0 when the records were imported, 1 when the program stopped on a
// failure it has reported (nothing of the database changed then).
int KxImpor(LinePlatform& platform);

// The same import from the command line.
int KxImporJob(JobHost& host, int argc, const char* const* argv);

}  // namespace kx

#endif  // KX_IMPORT_KX_IMPOR_H_
