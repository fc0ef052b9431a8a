// What the three programs that read plain typed lines are: a function over
// the line console, the drives, the printer and the clock, returning the
// program's exit status. They use no chain context and start no program.
// A tiny main runs one on the terminal; a test on the headless line console.
#ifndef KX_COMMON_SHELL_LINE_PROGRAM_H_
#define KX_COMMON_SHELL_LINE_PROGRAM_H_

#include <cstddef>
#include <functional>

#include "platform/clock.h"
#include "platform/files/database_lock.h"
#include "platform/files/drives.h"
#include "platform/terminal/line_console.h"
#include "platform/platform.h"
#include "platform/printing/printer.h"

namespace kx {

class JobHost;  // job.h

struct LinePlatform {
  LineConsole& console;
  Drives& drives;
  Printer& printer;
  Clock& clock;
  size_t memory_budget = kMemoryBudget;
  DatabaseLocks& locks = ProcessDatabaseLocks();
};

// Returns 0 when the program did its work, 1 when it ended on a failure
// (which it has told the user about).
using LineProgramFunction = std::function<int(LinePlatform&)>;

// The main of a real line program: the current directory is the data
// folder; a file or device error nobody answered is shown as a line and
// ends the program with status 1.
int RunLineProgramMain(const LineProgramFunction& program);

// The same for a line program that also does jobs from the command line: no
// argument starts its dialogue; any other runs `job` with no terminal (see
// job.h), --help and --version included. `job` has the type JobFunction.
int RunLineProgramMain(int argc, char** argv, const LineProgramFunction& program,
                       const std::function<int(JobHost& host, int argc, const char* const* argv)>& job);

}  // namespace kx

#endif  // KX_COMMON_SHELL_LINE_PROGRAM_H_
