// Times the export program writing a database of 9,998 records of 8 fields
// (200 characters a record) in each of its four formats, through the
// headless console from the first question to the closing pause. For scale,
// the database shell exports the same records, held in a table of its own, as
// CSV in the same run. Prints the times (median of the runs) and the ratios,
// and checks that every file holds every record.
//
// Usage: export_bench [runs]   (default 5)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "common/shell/chain_context.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "export/export_formats.h"
#include "export/kx_expor.h"
#include "platform/terminal/headless_console.h"
#include "platform/platform.h"
#include "platform/printing/printer.h"

extern char** environ;

namespace kx {
namespace {

using bench::Median;
using bench::Millis;

constexpr int kRecords = 9998;

const char* kFirst[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David",
                        "Elizabeth", "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica"};
const char* kLast[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
                       "O\"Neil", "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson"};
const char* kCities[] = {"New York", "Los Angeles", "Chicago", "Houston", "Phoenix", "Philadelphia",
                         "San Antonio", "San Diego", "Dallas", "San Jose", "Austin", "Jacksonville"};
const char* kStates[] = {"New York", "California", "Illinois", "Texas", "Arizona", "Pennsylvania", "Florida"};
const char* kStreets[] = {"Main St", "Oak Ave", "Maple Dr", "Cedar Ln", "Pine St", "Elm St", "Park Ave"};
const char* kCompanies[] = {"Acme Supply Co.", "Globex Corporation", "Initech", "Umbrella Freight",
                            "Stark Hardware", "Wayne Paper Goods", "Vandelay Imports"};

std::vector<FieldDef> Fields() {
  return {{"NAME", 30},  {"COMPANY", 35}, {"STREET", 40}, {"CITY", 25},
          {"STATE", 20}, {"ZIP", 10},     {"PHONE", 20},  {"AMOUNT#", 20}};
}

std::vector<std::vector<std::string>> MakeRecords() {
  std::mt19937 rng(1984);
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < kRecords; ++i) {
    char amount[32], zip[16], phone[32], street[64];
    long cents = static_cast<long>(rng() % 2000000) - 200000;
    std::snprintf(amount, sizeof amount, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100,
                  std::labs(cents) % 100);
    std::snprintf(zip, sizeof zip, "%05u", static_cast<unsigned>(rng() % 100000));
    std::snprintf(phone, sizeof phone, "(%03u) %03u-%04u", 200 + static_cast<unsigned>(rng() % 800),
                  static_cast<unsigned>(rng() % 1000), static_cast<unsigned>(rng() % 10000));
    std::snprintf(street, sizeof street, "%u %s", 1 + static_cast<unsigned>(rng() % 9999), bench::Pick(rng, kStreets));
    records.push_back({std::string(bench::Pick(rng, kLast)) + ", " + bench::Pick(rng, kFirst), bench::Pick(rng, kCompanies), street,
                       bench::Pick(rng, kCities), bench::Pick(rng, kStates), zip, phone, amount});
  }
  return records;
}

// Runs the database shell with the arguments; returns its wall time in ms.
double RunShell(std::vector<std::string> args) {
  args.insert(args.begin(), "sqlite3");
  return bench::TimeProcess({.args = args});
}

int Main(int runs) {
  const std::filesystem::path root = bench::MakeScratchFolder("kx-export-bench");

  Drives drives(root);
  const std::vector<FieldDef> fields = Fields();
  const Layout layout = MakeLayout(fields);
  const auto records = MakeRecords();
  const std::vector<std::string> data_records = bench::WriteDatabase(root, "A:BENCH", fields, records);

  // The shell's table, filled once from the same records (its own CSV
  // import of our mail-merge file).
  const std::string csv_in = (root / "records.csv").string(), db = (root / "bench.db").string(),
                    csv_out = (root / "out.csv").string();
  {
    std::ofstream(csv_in, std::ios::binary) << ExportFile(ExportFormat::kMailMerge, layout, data_records, 0);
  }
  RunShell({db, "CREATE TABLE t(name, company, street, city, state, zip, phone, amount);",
            ".import --csv " + csv_in + " t"});

  struct Format {
    const char* key;
    const char* file;
    const char* per_record;  // found once in the file for every record
    bool pause;
  };
  const Format formats[] = {
      {"M", "B:BENCH.WS", "\r\n", true},
      {"V", "B:BENCH.VC", ">H", true},
      {"D", "B:BENCH.DIF", "0,", true},
      {"T", "B:BENCH.TXT", "\r\n", false},
  };
  std::vector<std::vector<double>> kx_times(4);
  std::vector<double> shell_times;
  for (int run = 0; run < runs; ++run) {
    for (size_t f = 0; f < 4; ++f) {
      HeadlessConsole console;
      CapturePrinter printer;
      FixedClock clock;
      Platform platform{console, drives, printer, clock};
      ChainContext context;
      context.database = "A:BENCH";
      context.screen_width = 80;
      context.foreground = 7;
      context.record_count = kRecords;
      console.Type(std::string("A{ENTER}BENCH{ENTER}") + formats[f].key + "{ENTER}B{ENTER}" +
                   (formats[f].pause ? "{ENTER}" : "") + "{ENTER}");
      auto t0 = std::chrono::steady_clock::now();
      ProgramExit exit = RunKxExpor(platform, context);
      auto t1 = std::chrono::steady_clock::now();
      if (exit.target != "KX-BASE" || console.keys_left() != 0) {
        std::fprintf(stderr, "export did not complete:\n%s\n", console.Dump().c_str());
        return 1;
      }
      kx_times[f].push_back(Millis(t1 - t0));
    }
    shell_times.push_back(RunShell({"-csv", db, ".output " + csv_out, "SELECT * FROM t;"}));
  }

  // Every file holds every record: a line each, a cell of the eighth column
  // (H) each in the cell file (two more for the headings), a number each in
  // the DIF file (two more in its header).
  const size_t expected[] = {kRecords, kRecords + 2, kRecords + 4, kRecords};
  for (size_t f = 0; f < 4; ++f) {
    const std::string file = drives.ReadFile(formats[f].file);
    const size_t n = bench::Count(file, formats[f].per_record);
    if (n != expected[f]) {
      std::fprintf(stderr, "%s holds %zu of %zu\n", formats[f].file, n, expected[f]);
      return 1;
    }
  }
  std::ifstream shell_csv(csv_out, std::ios::binary);
  size_t shell_lines = static_cast<size_t>(std::count(std::istreambuf_iterator<char>(shell_csv), {}, '\n'));
  if (shell_lines != kRecords) {
    std::fprintf(stderr, "the shell wrote %zu lines\n", shell_lines);
    return 1;
  }

  const double shell = Median(shell_times);
  bench::PrintInProcessNote();
  std::printf("records: %d of %d bytes, 8 fields\n", kRecords, layout.record_length);
  std::printf("sqlite3 CSV export:   %8.1f ms (median of %d, a process of its own)\n", shell, runs);
  for (size_t f = 0; f < 4; ++f) {
    const double kx = Median(kx_times[f]);
    std::printf("kx-expor %-12s %8.1f ms   ratio %5.2f\n", formats[f].file + 2, kx, kx / shell);
  }
  std::filesystem::remove_all(root);
  return 0;
}

}  // namespace
}  // namespace kx

int main(int argc, char** argv) { return kx::Main(kx::bench::RunsFromArguments(argc, argv, 5)); }
