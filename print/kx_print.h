// The report program: lists the records of the open database as column
// reports, reached from the main program (LIS) or the sort program with the
// chain context of that database.
//
// At start it takes its settings from PRT.CTL (screen width, printer codes,
// page size), loads the index into its cache and opens the data file; it
// never writes the database. Then it runs report cycles: a format is loaded
// from a NAME.RPT file of the database's drive or built on the definition
// screen (and may be saved), the output is chosen, the records selected and
// the report written; the closing menu leads to another cycle, to the sort
// program, back to the main program or out.
//
// Escape at the first question of the run hands back to the main program;
// at any later question it abandons the cycle for the closing menu.
//
// Its jobs from the command line (print_job.cc) open the database they
// name themselves and carry out one report, labels or clone through a
// stored format, with no question asked.
#ifndef KX_PRINT_KX_PRINT_H_
#define KX_PRINT_KX_PRINT_H_

#include "common/shell/job.h"
#include "common/shell/program.h"
#include "common/shell/program_arguments.h"

namespace kx {

extern const ProgramInfo kKxPrintInfo;

ProgramExit RunKxPrint(Platform& platform, ChainContext& context);

// A job: "A:CLIENTS --format SALES [criteria] [--subtotal CITY] [--title
// TEXT] [--labels] [--output printer|B:SALES|-]", or a clone "--clone B:NEW
// [--length FIELD=N ...]" (see kKxPrintInfo).
int KxPrintJob(JobHost& host, int argc, const char* const* argv);

}  // namespace kx

#endif  // KX_PRINT_KX_PRINT_H_
