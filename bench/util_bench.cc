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

#include "common/chain_context.h"
#include "common/field_layout.h"
#include "common/header_file.h"
#include "platform/headless_console.h"
#include "platform/platform.h"
#include "platform/printer.h"
#include "util/kx_util.h"

extern char** environ;

namespace kx {
namespace {

namespace fs = std::filesystem;

std::vector<FieldDef> Fields() {
  return {{"NAME", 30},  {"COMPANY", 35}, {"STREET", 40}, {"CITY", 25},
          {"STATE", 20}, {"ZIP", 10},     {"PHONE", 20},  {"AMOUNT#", 20}};
}

// A database of `count` records written straight to its files.
void WriteDatabase(const Drives& drives, const fs::path& root, const std::string& db, int count, char tag) {
  const std::vector<FieldDef> fields = Fields();
  const Layout layout = MakeLayout(fields);
  WriteHeader(drives, db, fields, ScrambleKey{});
  const std::string base = root.string() + "/" + db.substr(0, 1) + "/" + db.substr(2);
  std::ofstream data(base + ".DTA", std::ios::binary);
  std::ofstream index(base + ".INX", std::ios::binary);
  for (int r = 1; r <= count; ++r) {
    char name[32], zip[16], amount[32];
    std::snprintf(name, sizeof name, "%c-CUSTOMER %05d", tag, (r * 7919) % 100000);
    std::snprintf(zip, sizeof zip, "%05d", (r * 31) % 100000);
    std::snprintf(amount, sizeof amount, "%d.%02d", r * 13 % 20000, r % 100);
    const std::vector<std::string> values = {name,  "Acme Supply Co.", "12 Main St", "Boston",
                                             "Mass", zip,               "555-0100",   amount};
    data << JoinRecord(layout, values);
    index << BuildIndexEntry(layout, values, r);
  }
  data << DataEndMarker(layout);
  index << IndexEndMarker(layout);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the system's cp on the files into `folder`; returns its wall time in ms.
double RunCp(const std::vector<fs::path>& files, const fs::path& folder) {
  std::vector<std::string> args = {"cp"};
  for (const fs::path& f : files) args.push_back(f.string());
  args.push_back(folder.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror("cp");
    std::exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cp failed\n");
    std::exit(2);
  }
  return Millis(t1 - t0);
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

std::vector<fs::path> DatabaseFiles(const fs::path& root, const std::string& db) {
  const fs::path base = root / db.substr(0, 1) / db.substr(2);
  std::vector<fs::path> files;
  for (const char* ext : {".HDR", ".INX", ".DTA"}) files.push_back(fs::path(base.string() + ext));
  return files;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Main(int runs) {
  std::string pattern = (fs::temp_directory_path() / "kx-util-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  const fs::path root = pattern;
  for (const char* d : {"A", "B", "CP", "KEEP"}) fs::create_directory(root / d);
  Drives drives(root);
  WriteDatabase(drives, root, "A:BIG", 9999, 'B');
  WriteDatabase(drives, root, "A:FIRST", 4999, 'F');
  WriteDatabase(drives, root, "B:SECOND", 4999, 'S');
  for (const fs::path& f : DatabaseFiles(root, "A:FIRST")) fs::copy_file(f, root / "KEEP" / f.filename());

  std::vector<double> copy_times, copy_cp_times, merge_times, merge_cp_times;
  for (int run = 0; run < runs; ++run) {
    for (const fs::path& f : DatabaseFiles(root, "B:COPY")) fs::remove(f);
    copy_times.push_back(RunUtil(drives, "1{ENTER}A{ENTER}BIG{ENTER}B{ENTER}COPY{ENTER}{ENTER}"));
    copy_cp_times.push_back(RunCp(DatabaseFiles(root, "A:BIG"), root / "CP"));

    for (const fs::path& f : DatabaseFiles(root, "A:FIRST")) {
      fs::copy_file(root / "KEEP" / f.filename(), f, fs::copy_options::overwrite_existing);
    }
    merge_times.push_back(RunUtil(drives, "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}SECOND{ENTER}{ENTER}"));
    std::vector<fs::path> both = DatabaseFiles(root, "A:FIRST");
    for (const fs::path& f : DatabaseFiles(root, "B:SECOND")) both.push_back(f);
    merge_cp_times.push_back(RunCp(both, root / "CP"));
  }

  const Layout layout = MakeLayout(Fields());
  const size_t record_size = static_cast<size_t>(layout.record_size());
  const size_t entry_size = static_cast<size_t>(layout.entry_size);
  if (ReadAll(root / "B" / "COPY.DTA") != ReadAll(root / "A" / "BIG.DTA") ||
      ReadAll(root / "B" / "COPY.INX") != ReadAll(root / "A" / "BIG.INX")) {
    std::fprintf(stderr, "the copy differs from its source\n");
    return 1;
  }
  if (ReadAll(root / "A" / "FIRST.DTA").size() != 9999 * record_size ||
      ReadAll(root / "A" / "FIRST.INX").size() != 9999 * entry_size) {
    std::fprintf(stderr, "the merge did not give 9,998 records and an end marker\n");
    return 1;
  }

  const double copy = Median(copy_times), copy_cp = Median(copy_cp_times);
  const double merge = Median(merge_times), merge_cp = Median(merge_cp_times);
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

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  return kx::Main(runs < 1 ? 1 : runs);
}
