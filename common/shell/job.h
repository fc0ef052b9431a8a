// A job from the command line: one run of a program's work with every
// answer given on the command line, no terminal and no question. The
// program's job function reads its arguments into the same plain request
// its dialogue fills and calls the same run; this is what the jobs of all
// the programs share around that:
//   - the host the job runs on: a real process (the data folder's drives,
//     the system's printer and clock) or a test's headless machine;
//   - opening a database, with the access code from --code-file or
//     --code-fd and the lock waited for as --wait says;
//   - standard output for the data asked for only; on standard error a
//     progress line while long work goes on (only on a terminal), a summary
//     line at the end (unless --quiet) and one line saying why a job failed;
//   - the exit status: 0 done, 1 failed, 2 usage, 3 a database in use.
#ifndef KX_COMMON_SHELL_JOB_H_
#define KX_COMMON_SHELL_JOB_H_

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/shell/line_program.h"
#include "common/database/open_database.h"
#include "common/shell/program_arguments.h"
#include "platform/platform.h"

namespace kx {

inline constexpr int kJobDone = 0;
inline constexpr int kJobFailed = 1;
inline constexpr int kJobUsage = 2;
inline constexpr int kJobInUse = 3;

// The job cannot be done: its exit status and one line saying why. Thrown
// before anything is changed, or after the run put everything back.
struct JobFailure : std::runtime_error {
  JobFailure(int status, const std::string& message) : std::runtime_error(message), status(status) {}
  int status;
};

// Where jobs run. A host makes the platform of a data folder once and keeps
// it for the job; its consoles have nobody at them (see batch_console.h).
class JobHost {
 public:
  virtual ~JobHost() = default;
  // `data` empty: the current directory.
  virtual Platform& PlatformFor(const std::filesystem::path& data) = 0;
  virtual LinePlatform& LinePlatformFor(const std::filesystem::path& data) = 0;

  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool err_is_terminal = false;  // progress lines only on a terminal
};

class JobRun {
 public:
  JobRun(JobHost& host, const ProgramInfo& info, int argc, const char* const* argv)
      : host_(host), info_(info), argc_(argc), argv_(argv) {}
  ~JobRun();
  JobRun(const JobRun&) = delete;
  JobRun& operator=(const JobRun&) = delete;

  // Reads the command line (see ParseJobArguments); an exit status when
  // --help or --version answered.
  std::optional<int> Parse(const std::vector<JobOption>& own,
                           const std::function<void(int id, const std::string& value)>& take);
  const JobSettings& settings() const { return settings_; }

  // The platform of the data folder, its locks waiting as --wait says.
  Platform& platform();
  LinePlatform& line_platform();
  std::FILE* out() const { return host_.out; }

  // The key of the access code given with --code-file or --code-fd, read
  // once; JobFailure when none was given or it cannot be read.
  ScrambleKey AccessKey();
  // Opens a database (see open_database.h) with the key of AccessKey; a
  // refusal is a JobFailure in the common wording (exit status 3 when the
  // database is in use). A job that asks for the writer's lock changes the
  // database: one that can only be read fails it ("A:CL is read-only").
  OpenedDatabase Open(std::string_view db, LockMode mode);
  // The same refusal for an opening made otherwise.
  [[noreturn]] static void Refuse(const OpenedDatabase& opened);
  // A JobFailure for a name that is no database string ("A:CLIENTS"), as
  // Open refuses it; for names a job claims or checks without opening.
  static void CheckName(std::string_view db);

  // "A:CLIENTS: 9,998 records sorted" at the end, unless --quiet.
  void Summary(std::string_view line);
  // What a long piece of work has got to, on the same line each time; only
  // when standard error is a terminal.
  void Progress(std::string_view line);

 private:
  friend int RunJob(JobHost& host, const ProgramInfo& info, int argc, const char* const* argv,
                    const std::function<int(JobRun&)>& job);
  void EndProgress();

  JobHost& host_;
  const ProgramInfo& info_;
  int argc_;
  const char* const* argv_;
  JobSettings settings_;
  Platform* platform_ = nullptr;
  LinePlatform* line_platform_ = nullptr;
  std::optional<ScrambleKey> key_;
  bool progress_shown_ = false;
};

// Runs a job: `job` parses the command line and does the work, returning
// the exit status. A UsageError, a JobFailure, a file error nobody answered
// or a question asked with nobody at the terminal is told on standard error
// as one line and gives its exit status; a print job still open is finished.
int RunJob(JobHost& host, const ProgramInfo& info, int argc, const char* const* argv,
           const std::function<int(JobRun&)>& job);

// The host of a real run: the data folder named by --data or the current
// directory, with no terminal.
std::unique_ptr<JobHost> MakeSystemJobHost();

// What a program's main runs for a job.
using JobFunction = std::function<int(JobHost& host, int argc, const char* const* argv)>;

// "9,998": a count as the summary lines write it.
std::string GroupedCount(long count);

}  // namespace kx

#endif  // KX_COMMON_SHELL_JOB_H_
