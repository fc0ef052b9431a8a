// The repair program: started by the user, it asks for a drive and a
// database (and the access code of a protected one), mends the data file so
// that no stray "\" hides records behind it, makes sure a proper end marker
// follows the data, and writes a new index listing the records in their
// physical order. It reports each step as a line and returns to the
// operating system. Given a database on the command line it repairs it with
// no question.
//
// Nothing is written when the drive is not ready, the header is missing or
// unreadable, the access code is wrong, or the data holds more records than
// an index can number. The new index is written beside the old one and moved
// over it only when complete.
#ifndef KX_FIX_KX_FIX_H_
#define KX_FIX_KX_FIX_H_

#include "common/shell/job.h"
#include "common/shell/line_program.h"
#include "common/shell/program_arguments.h"

namespace kx {

extern const ProgramInfo kKxFixInfo;

// Returns 0 when the database was repaired, 1 when the program stopped
// without repairing it (the user has been told why).
int KxFix(LinePlatform& platform);

// The same repair from the command line: "kx-fix A:CLIENTS".
int KxFixJob(JobHost& host, int argc, const char* const* argv);

}  // namespace kx

#endif  // KX_FIX_KX_FIX_H_
