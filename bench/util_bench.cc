// Times the utilities program on large databases through the headless
// console, from the menu choice to the closing message: a copy of a
// database of 9,999 records of 200 characters, and a merge of two databases
// of 4,999 records each (a result the sort can still take). For scale, the
// system's `cp` copies the same files in the same run. Prints both times
// (median of the runs) and their ratio, and checks the results.
//
// Usage: util_bench [runs]   (default 5)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "common/shell/chain_context.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "platform/terminal/headless_console.h"
#include "platform/platform.h"
#include "platform/printing/printer.h"
#include "util/kx_util.h"

extern char** environ;

namespace kx {
namespace {

using bench::Median;
using bench::Millis;

namespace fs = std::filesystem;

std::vector<FieldDef> Fields() {
  return {{"NAME", 30},  {"COMPANY", 35}, {"STREET", 40}, {"CITY", 25},
          {"STATE", 20}, {"ZIP", 10},     {"PHONE", 20},  {"AMOUNT#", 20}};
}

// A database of `count` records written straight to its files.
void WriteDatabase(const fs::path& root, const std::string& db, int count, char tag) {
  std::vector<std::vector<std::string>> records;
  for (int r = 1; r <= count; ++r) {
    char name[32], zip[16], amount[32];
    std::snprintf(name, sizeof name, "%c-CUSTOMER %05d", tag, (r * 7919) % 100000);
    std::snprintf(zip, sizeof zip, "%05d", (r * 31) % 100000);
    std::snprintf(amount, sizeof amount, "%d.%02d", r * 13 % 20000, r % 100);
    records.push_back({name, "Acme Supply Co.", "12 Main St", "Boston", "Mass", zip, "555-0100", amount});
  }
  bench::WriteDatabase(root, db, Fields(), records);
}

// Runs the system's cp on the files into `folder`; returns its wall time in ms.
double RunCp(const std::vector<fs::path>& files, const fs::path& folder) {
  std::vector<std::string> args = {"cp"};
  for (const fs::path& f : files) args.push_back(f.string());
  args.push_back(folder.string());
  return bench::TimeProcess({.args = args});
}

// Runs the utilities program with the script; returns its wall time in ms.
double RunUtil(Drives& drives, const std::string& script) {
  HeadlessConsole console;
  CapturePrinter printer;
  FixedClock clock;
  Platform platform{console, drives, printer, clock};
  ChainContext context;
  context.screen_width = 80;
  context.foreground = 7;
  console.Type(script + "7{ENTER}Y{ENTER}");
  auto t0 = std::chrono::steady_clock::now();
  ProgramExit exit = RunKxUtil(platform, context);
  auto t1 = std::chrono::steady_clock::now();
  if (!exit.error.empty() || !exit.target.empty() || console.keys_left() != 0) {
    std::fprintf(stderr, "run did not complete:\n%s\n", console.Dump().c_str());
    std::exit(1);
  }
  return Millis(t1 - t0);
}

int Main(int runs) {
  const fs::path root = bench::MakeScratchFolder("kx-util-bench");
  for (const char* d : {"CP", "KEEP"}) fs::create_directory(root / d);
  Drives drives(root);
  WriteDatabase(root, "A:BIG", 9999, 'B');
  WriteDatabase(root, "A:FIRST", 4999, 'F');
  WriteDatabase(root, "B:SECOND", 4999, 'S');
  for (const fs::path& f : bench::DatabaseFiles(root, "A:FIRST")) fs::copy_file(f, root / "KEEP" / f.filename());

  std::vector<double> copy_times, copy_cp_times, merge_times, merge_cp_times;
  for (int run = 0; run < runs; ++run) {
    for (const fs::path& f : bench::DatabaseFiles(root, "B:COPY")) fs::remove(f);
    copy_times.push_back(RunUtil(drives, "1{ENTER}A{ENTER}BIG{ENTER}B{ENTER}COPY{ENTER}{ENTER}"));
    copy_cp_times.push_back(RunCp(bench::DatabaseFiles(root, "A:BIG"), root / "CP"));

    for (const fs::path& f : bench::DatabaseFiles(root, "A:FIRST")) {
      fs::copy_file(root / "KEEP" / f.filename(), f, fs::copy_options::overwrite_existing);
    }
    merge_times.push_back(RunUtil(drives, "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}SECOND{ENTER}{ENTER}"));
    std::vector<fs::path> both = bench::DatabaseFiles(root, "A:FIRST");
    for (const fs::path& f : bench::DatabaseFiles(root, "B:SECOND")) both.push_back(f);
    merge_cp_times.push_back(RunCp(both, root / "CP"));
  }

  const Layout layout = MakeLayout(Fields());
  const size_t record_size = static_cast<size_t>(layout.record_size());
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  if (bench::ReadAll(root / "B" / "COPY.DTA") != bench::ReadAll(root / "A" / "BIG.DTA") ||
      bench::ReadAll(root / "B" / "COPY.INX") != bench::ReadAll(root / "A" / "BIG.INX")) {
    std::fprintf(stderr, "the copy differs from its source\n");
    return 1;
  }
  if (bench::ReadAll(root / "A" / "FIRST.DTA").size() != 9999 * record_size ||
      bench::ReadAll(root / "A" / "FIRST.INX").size() != 9999 * entry_size) {
    std::fprintf(stderr, "the merge did not give 9,998 records and an end marker\n");
    return 1;
  }

  const double copy = Median(copy_times), copy_cp = Median(copy_cp_times);
  const double merge = Median(merge_times), merge_cp = Median(merge_cp_times);
  bench::PrintInProcessNote();
  std::printf("copy:  9,999 records of %d characters\n", layout.record_length);
  std::printf("  kx-util copy:  %8.1f ms (median of %d)\n", copy, runs);
  std::printf("  cp same files: %8.1f ms\n", copy_cp);
  std::printf("  ratio:         %8.2f\n", copy / copy_cp);
  std::printf("merge: 4,999 records into 4,999\n");
  std::printf("  kx-util merge: %8.1f ms (median of %d)\n", merge, runs);
  std::printf("  cp same files: %8.1f ms\n", merge_cp);
  std::printf("  ratio:         %8.2f\n", merge / merge_cp);
  fs::remove_all(root);
  return 0;
}

}  // namespace
}  // namespace kx

int main(int argc, char** argv) { return kx::Main(kx::bench::RunsFromArguments(argc, argv, 5)); }
