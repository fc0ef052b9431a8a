// The sort program: orders the records of the open database on up to ten
// fields and rewrites its index in that order.
//
// It works from the chain context alone (database string, record length,
// entry size, fields, colours, access code, smart keys and pending keys),
// asks for the sort fields and a drive for its work file SORTWORK.$$$, builds
// one key per record, sorts the keys in memory and in the work file, and
// writes the new index beside the old one, moving it into place only when it
// is complete: a run that fails part way leaves the old index. Then it asks
// where to go: back to the main program, on to the report program, or out.
//
// Escape before the first sort field is named abandons the run (the work file
// is removed and the closing question asked); from then on it starts the
// program afresh by handing over to itself.
#ifndef KX_SORT_KX_SORT_H_
#define KX_SORT_KX_SORT_H_

#include "common/program.h"

namespace kx {

ProgramExit RunKxSort(Platform& platform, ChainContext& context);

}  // namespace kx

#endif  // KX_SORT_KX_SORT_H_
