// What every program of the system is: a function over the platform and the
// chain context, returning how it ended. A tiny main runs it on the real
// terminal; a test runs it, or a chain of them, on the headless console.
#ifndef KX_COMMON_SHELL_PROGRAM_H_
#define KX_COMMON_SHELL_PROGRAM_H_

#include <functional>
#include <string>

#include "common/shell/chain_context.h"
#include "common/shell/job.h"
#include "common/shell/program_arguments.h"
#include "platform/platform.h"

namespace kx {

// The programs a program hands over to, by the name the chain knows them by
// (its executable is the name in lower case, beside the running one: see
// platform/program_start.h).
inline constexpr const char* kBaseProgram = "KX-BASE";
inline constexpr const char* kPrintProgram = "KX-PRINT";
inline constexpr const char* kSortProgram = "KX-SORT";
inline constexpr const char* kUtilProgram = "KX-UTIL";
inline constexpr const char* kExportProgram = "KX-EXPOR";

struct ProgramExit {
  // The program to hand over to ("KX-SORT"); empty: back to the system.
  std::string target;
  // False when the target starts without the chain context.
  bool pass_context = true;
  // A failure that ended the program (a file or device error nobody
  // answered), shown to the user after the screen is given back.
  std::string error;
};

using ProgramFunction = std::function<ProgramExit(Platform&, ChainContext&)>;

// The main of a real program: runs `program` on the terminal with the
// context it was handed, then starts the program it hands over to.
int RunProgramMain(const ProgramFunction& program);

// The same behind the command line every program shares: "--help" and
// "--version" answer and end, any other argument is refused (see
// program_arguments.h), and no argument starts the program.
int RunProgramMain(int argc, char** argv, const ProgramInfo& info, const ProgramFunction& program);

// The main of a program that also does jobs from the command line: no
// argument starts its dialogue on the terminal; any other runs `job` with no
// terminal (see job.h), --help and --version included.
int RunProgramMain(int argc, char** argv, const ProgramInfo& info, const ProgramFunction& program,
                   const JobFunction& job);

}  // namespace kx

#endif  // KX_COMMON_SHELL_PROGRAM_H_
