// Starting another program of the system in place of the running one.
//
// The target is looked up in the folder of the running executable only
// (never in the data folder or the current directory, where a planted file
// could otherwise run), and replaces the running process, so only one
// program runs at a time. The chain context travels through a pipe that the
// new process inherits and reads once at start: nothing of it, the access
// code included, is ever written to a file.
#ifndef KX_PLATFORM_PROGRAM_START_H_
#define KX_PLATFORM_PROGRAM_START_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace kx {

// The executable file of a program: "KX-SORT" is kx-sort beside the running
// executable.
std::filesystem::path ProgramPath(std::string_view program_name);

// Replaces this process with the program, handing it `context` (which may be
// empty: the target then starts as if started by a person). Returns only
// when the program cannot be started, with a FileError (53 when missing).
void StartProgram(std::string_view program_name, const std::string& context);

// The context handed to this process by StartProgram, taken once; empty for
// a program started by a person.
std::string TakeHandedContext();

}  // namespace kx

#endif  // KX_PLATFORM_PROGRAM_START_H_
