// Killing a program at a random moment while it works on a database, and
// telling afterwards which of its steps it had acknowledged.
//
// A run is a script cut into steps (a record added, changed or deleted, a
// whole sort or import). The program runs in a forked child on a headless
// console over the test's drives. Before every key or line it reads, the
// child reports through a pipe how many it has read so far, and it reports
// once more when the program has ended. The parent kills the child with
// SIGKILL after a random delay and reads the reports: a step whose every
// input was read and after which the program asked for more (or ended) was
// acknowledged; a step whose last input was asked for but nothing after it
// may or may not have taken effect; later steps did not.
//
// A program of the screen consoles reads keys (script notation, one unit
// per key); a line program reads lines and access-code keys (one unit per
// line or key). A scenario counts its steps' units with the same rule its
// console reads them.
#ifndef KX_TESTING_CRASH_HARNESS_H_
#define KX_TESTING_CRASH_HARNESS_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/shell/chain_context.h"
#include "common/shell/line_program.h"
#include "common/shell/program.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/headless_line_console.h"
#include "testing/headless_machine.h"

namespace kx {

// Writes a report to `fd`: the number of inputs read before this one.
void ReportInput(int fd, int inputs_read);

// The headless consoles with every read reported.
class ReportingConsole : public HeadlessConsole {
 public:
  explicit ReportingConsole(int fd) : fd_(fd) {}
  int ReadKey() override;

 private:
  int fd_;
  int read_ = 0;
};

class ReportingLineConsole : public HeadlessLineConsole {
 public:
  explicit ReportingLineConsole(int fd) : fd_(fd) {}
  bool ReadLine(std::string* line) override;
  int ReadKeyNoEcho() override;

 private:
  int fd_;
  int read_ = 0;
};

// Runs a program of the screen consoles on the machine's drives with the
// script typed, reporting each key to `fd`; and a line program likewise.
void RunReporting(HeadlessMachine& m, const ProgramFunction& program, ChainContext context,
                  const std::string& script, int fd);
void RunLinesReporting(HeadlessMachine& m, const LineProgramFunction& program, const std::string& input, int fd);

struct CrashOutcome {
  bool killed = false;    // false: the program ended before the kill
  int acknowledged = 0;   // steps acknowledged before the kill
  bool in_flight = false; // step `acknowledged` + 1 may have taken effect
};

// Forks; the child runs `run(fd)` and reports its end. The parent kills it
// `delay` after the fork (never, when the child ends first) and works out
// the outcome from the inputs each step takes (`step_units`).
CrashOutcome RunAndKill(const std::function<void(int fd)>& run, const std::vector<int>& step_units,
                        std::chrono::microseconds delay);

// The inputs a script takes: keys in script notation ({WAIT} is no key),
// and lines of typed input (each line ending with "\n" is one read; an
// access code is read key by key, its Enter included, and counts its keys).
int ScriptKeys(std::string_view script);
int TypedLines(std::string_view input);

// How long an undisturbed run of `run` takes from fork to end.
std::chrono::microseconds TimeRun(const std::function<void(int fd)>& run);

}  // namespace kx

#endif  // KX_TESTING_CRASH_HARNESS_H_
