// The command line of every program of the system. Started with no argument
// a program asks its questions on the screen. "--help" prints a short usage
// and "--version" the version, and the program ends. A program that does
// jobs from the command line (every one but the main program) reads a
// job's options and words in the order given; the main program refuses any
// other argument with exit status 2, so a mistyped option never starts a
// program that would then ignore it.
//
// None of this needs a terminal.
#ifndef KX_COMMON_SHELL_PROGRAM_ARGUMENTS_H_
#define KX_COMMON_SHELL_PROGRAM_ARGUMENTS_H_

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

struct ProgramInfo {
  std::string_view command;  // "kx-base"
  std::string_view summary;  // one sentence: what the program is for
  // The forms of its jobs, one per line, each after the command
  // ("A:CLIENTS --format FORMAT [--output B:|FILE|-]"); empty for a program
  // that does no job from the command line.
  std::string_view job_forms = {};
  // Its own options as --help lists them, one per line.
  std::string_view job_options = {};
};

// The options every job takes.
struct JobSettings {
  std::filesystem::path data;  // --data: the data folder; empty: the current directory
  std::string code_file;       // --code-file: the access code's file
  int code_fd = -1;            // --code-fd: the access code's open descriptor
  int wait_seconds = 0;        // --wait: how long a database in use is waited for
  bool quiet = false;          // --quiet: no summary line
};

// The words of a command line make no job: the complaint ends the program
// with the usage line and exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An option of a program's own: its long name, whether it takes a value, and
// the number `take` is given for it.
struct JobOption {
  const char* name;
  bool takes_value;
  int id;
};
// The number `take` is given for a word that is not an option.
inline constexpr int kJobWord = 1;

// Reads a job's command line from its first argument on, in order: the
// options every job takes fill `settings`, each of the program's own options
// (`own`, numbered 2 to 49) and each plain word go to `take` as they come.
// --help and --version answer on `out` and give the exit status 0. Throws
// UsageError for an unknown option, a missing value or a bad number (and
// `take` throws it for what its program cannot use).
std::optional<int> ParseJobArguments(int argc, const char* const* argv, const ProgramInfo& info,
                                     const std::vector<JobOption>& own, JobSettings& settings,
                                     const std::function<void(int id, const std::string& value)>& take,
                                     std::FILE* out = stdout);

// "Usage: ..." and the forms of the program's jobs below it.
void PrintUsageLines(std::FILE* f, const ProgramInfo& info);

// The version of the system, the same for every program ("1.0.0").
std::string_view SystemVersion();

// Handles the arguments: the exit status when the program is to end at once
// (after writing the usage or the version to `out`, or the complaint to
// `err`), none when it is to run.
std::optional<int> HandleStandardArguments(int argc, const char* const* argv, const ProgramInfo& info,
                                           std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace kx

#endif  // KX_COMMON_SHELL_PROGRAM_ARGUMENTS_H_
