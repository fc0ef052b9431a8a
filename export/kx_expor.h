// The export program: writes the records of one database, in the order of
// its index, to an interchange file on a drive the user names: NAME.WS
// (mail-merge), NAME.VC (spreadsheet cells), NAME.DIF, NAME.TXT (lines of
// fixed length) or NAME.CSV (comma-separated values with a heading row). The
// database is only read.
//
// Reached from the main program's utilities menu with the chain context, or
// from the utilities program without it (then it runs in 80 columns, 7 on
// 0). It asks for the drive and name of the database to export (any one, not
// only the open one), the access code of a protected one, the format and the
// output drive, writes the file whole and hands back to the main program
// with the database string and the access code it was handed, so the main
// program reloads its own database.
//
// Escape before a format is chosen hands back at once; after a format is
// chosen it shows the format menu again, once (Escape there hands back), so
// further files can be written from the same database.
//
// Given a database and a format on the command line it writes the file with
// no question: "kx-expor A:CLIENTS --format csv --output B:".
#ifndef KX_EXPORT_KX_EXPOR_H_
#define KX_EXPORT_KX_EXPOR_H_

#include "common/shell/job.h"
#include "common/shell/program.h"
#include "common/shell/program_arguments.h"

namespace kx {

extern const ProgramInfo kKxExporInfo;

ProgramExit RunKxExpor(Platform& platform, ChainContext& context);

// The same export from the command line (export_job.cc).
int KxExporJob(JobHost& host, int argc, const char* const* argv);

}  // namespace kx

#endif  // KX_EXPORT_KX_EXPOR_H_
