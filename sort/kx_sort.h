// The sort program: orders the records of the open database on up to ten
// fields and rewrites its index in that order.
//
// It works from the chain context alone (database string, record length,
// entry size, fields, colours, access code, smart keys and pending keys),
// asks for the sort fields and a drive for its work file SORTWORK.$$$, and
// sorts the database (database_sort.h). Then it asks where to go: back to
// the main program, on to the report program, or out.
//
// Escape before the first sort field is named abandons the run (the work file
// is removed and the closing question asked); from then on it starts the
// program afresh by handing over to itself.
//
// Given a database and its keys on the command line it sorts it with no
// question: "kx-sort A:CLIENTS --key NAME --key AMOUNT# --descending".
#ifndef KX_SORT_KX_SORT_H_
#define KX_SORT_KX_SORT_H_

#include "common/shell/job.h"
#include "common/shell/program.h"
#include "common/shell/program_arguments.h"

namespace kx {

extern const ProgramInfo kKxSortInfo;

ProgramExit RunKxSort(Platform& platform, ChainContext& context);

// The same sort from the command line.
int KxSortJob(JobHost& host, int argc, const char* const* argv);

}  // namespace kx

#endif  // KX_SORT_KX_SORT_H_
