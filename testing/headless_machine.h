// A machine for tests: a temporary data root with drive folders, the
// headless console, a capturing printer and a fixed clock. Programs run on
// it in-process, one at a time or as a chain of hand-overs.
#ifndef KX_TESTING_HEADLESS_MACHINE_H_
#define KX_TESTING_HEADLESS_MACHINE_H_

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/shell/chain_context.h"
#include "common/shell/job.h"
#include "common/shell/line_program.h"
#include "common/shell/program.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/headless_line_console.h"
#include "platform/platform.h"

namespace kx {

// What a job from the command line ended with, and what it wrote.
struct JobResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

struct RunResult {
  ProgramExit exit;
  bool keys_ran_out = false;  // the program was still asking when the script ended
};

class HeadlessMachine {
 public:
  // Creates a fresh data root with the given drive folders.
  explicit HeadlessMachine(std::string_view drives = "AB");
  ~HeadlessMachine();

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path DrivePath(char drive) const { return root_ / std::string(1, drive); }
  // Whole-file helpers on "A:NAME.EXT" style names.
  std::string ReadFile(std::string_view file) const;
  void WriteFile(std::string_view file, std::string_view bytes) const;
  bool FileExists(std::string_view file) const;
  // Every file of every drive ("A:NAME.EXT" to its bytes) but the databases'
  // lock files, which are no data: what a test compares before and after.
  std::map<std::string, std::string> DriveFiles() const;

  HeadlessConsole console;
  Drives drives;
  CapturePrinter printer;
  FixedClock clock;
  ChainContext context;
  // The locks of the programs run on this machine: a program that hands
  // over keeps the lock of the context's database, as across an exec; one
  // that ends releases them all. A program stopped because its keys ran out
  // still holds them, as a program that is still running does.
  DatabaseLocks locks;
  Platform platform{console, drives, printer, clock, kMemoryBudget, locks};
  // The console and platform of the programs that read plain typed lines.
  HeadlessLineConsole line_console;
  LinePlatform line_platform{line_console, drives, printer, clock, kMemoryBudget, locks};

  // Types the script and runs one program.
  RunResult Run(const ProgramFunction& program, std::string_view script = "");
  // Runs `first`, then every program it hands over to, looked up by name,
  // until one ends or the script runs out.
  RunResult RunChain(const std::map<std::string, ProgramFunction>& programs, const std::string& first,
                     std::string_view script = "");
  std::string last_program;  // the program that ended the chain

  // Types `input` ("\n" ends each typed line) and runs a line program;
  // returns its exit status. At the end of the input the program sees the
  // input closed, as from an emptied pipe.
  int RunLines(const LineProgramFunction& program, std::string_view input = "");
  // Runs a line program as RunLines and returns what the user was shown:
  // the lines it wrote, or the error its main would write as its last line.
  std::string RunLinesShown(const LineProgramFunction& program, std::string_view input);

  // Runs a program's job with the arguments that follow its name, on this
  // machine's drives, printer, clock and locks, with consoles that nobody
  // sits at (a question asked fails the job). --data may name the machine's
  // root or nothing. Standard error counts as a terminal when
  // `err_is_terminal` is set.
  JobResult RunJob(const JobFunction& job, const std::vector<std::string>& args, bool err_is_terminal = false);

 private:
  // What a real run's end or exec does to the locks.
  void SettleLocks(const RunResult& result);

  std::filesystem::path root_;
};

}  // namespace kx

#endif  // KX_TESTING_HEADLESS_MACHINE_H_
