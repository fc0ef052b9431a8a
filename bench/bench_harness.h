// What every benchmark needs: timing, medians, running another program as a
// whole process, a scratch data folder and a few file helpers, so that a new
// benchmark is its data and its runs and nothing else.
#ifndef KX_BENCH_BENCH_HARNESS_H_
#define KX_BENCH_BENCH_HARNESS_H_

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/database/header_file.h"

namespace kx::bench {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d);

// The middle value (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);

// The number of runs from the command line (argv[1]), at least 1.
int RunsFromArguments(int argc, char** argv, int default_runs);

// Says that the benchmark's own figures are taken inside its process (the
// program's work on the headless console, without start-up or terminal) and
// its peer's as a whole process: the two are not the same measure.
void PrintInProcessNote();

// A program run to its end as a process of its own.
struct ProcessRun {
  std::vector<std::string> args;  // args[0] is found on PATH
  std::filesystem::path input;    // standard input (empty: inherited)
  std::filesystem::path output;   // standard output (empty: inherited)
  std::filesystem::path folder;   // working folder (empty: this one)
  bool c_locale = false;          // LC_ALL=C, for byte-wise text tools
  bool may_fail = false;          // a failure gives -1 instead of ending the benchmark
};

// Runs the program and returns its wall time in ms, from the start of the
// process to its end. A program that cannot be started or does not end with
// status 0 ends the benchmark with status 2, unless `may_fail`.
double TimeProcess(const ProcessRun& run);

// A full-screen program run on a pseudo-terminal of 80 x 25: each step waits
// until the program's output since the previous step holds `expect` (empty:
// no wait), then types `keys` ("\r" is Enter, "\x1bOS" F4 and so on).
struct TerminalStep {
  std::string expect;
  std::string keys;
};
struct TerminalRun {
  std::vector<std::string> args;  // args[0] is a path
  std::filesystem::path folder;   // working folder
  std::vector<TerminalStep> steps;
  std::string expect_at_end;      // output after the last step must hold it
};

// Runs the program to its end and returns its wall time in ms from the start
// of the process to its end, or -1 (with the reason and the end of its
// output on standard error) when a step waited a minute in vain or the
// program did not end with status 0.
double TimeOnTerminal(const TerminalRun& run);

// A new folder under the temporary folder with drive folders A and B.
std::filesystem::path MakeScratchFolder(const std::string& name);

std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& bytes);

// Writes the database `drive`:`name` of the records straight to its files
// under `root` (header, data and, when `with_index`, the index in record
// order); returns the records as stored in the data file.
std::vector<std::string> WriteDatabase(const std::filesystem::path& root, const std::string& database,
                                       const std::vector<FieldDef>& fields,
                                       const std::vector<std::vector<std::string>>& records, bool with_index = true);

// The files of a database ("A:NAME"): header, index and data.
std::vector<std::filesystem::path> DatabaseFiles(const std::filesystem::path& root, const std::string& database);

// How often `what` occurs in `text`, not overlapping.
size_t Count(const std::string& text, const std::string& what);

template <size_t N>
const char* Pick(std::mt19937& rng, const char* (&list)[N]) {
  return list[rng() % N];
}

}  // namespace kx::bench

#endif  // KX_BENCH_BENCH_HARNESS_H_
