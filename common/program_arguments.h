// The command line of every program of the system. The programs take their
// questions from the screen, not from arguments: "--help" prints a short
// usage and "--version" the version, and the program ends; any other
// argument is refused with exit status 2, so a mistyped option never starts
// a program that would then ignore it.
//
// This needs no terminal, so the programs that read plain typed lines call
// it from their own main as well.
#ifndef KX_COMMON_PROGRAM_ARGUMENTS_H_
#define KX_COMMON_PROGRAM_ARGUMENTS_H_

#include <cstdio>
#include <optional>
#include <string_view>

namespace kx {

struct ProgramInfo {
  std::string_view command;  // "kx-base"
  std::string_view summary;  // one sentence: what the program is for
};

// The version of the system, the same for every program ("1.0.0").
std::string_view SystemVersion();

// Handles the arguments: the exit status when the program is to end at once
// (after writing the usage or the version to `out`, or the complaint to
// `err`), none when it is to run.
std::optional<int> HandleStandardArguments(int argc, const char* const* argv, const ProgramInfo& info,
                                           std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace kx

#endif  // KX_COMMON_PROGRAM_ARGUMENTS_H_
