// Times a whole report run to a list file: a database of 9,999 records in
// city order, listed with the name, the city, two numeric fields and a
// computed column (AMOUNT# * QTY#), subtotals on every change of city and
// the totals section, from the first question of the report program to its
// closing menu on the headless console. For scale, `awk` computes the same
// subtotals and totals over the same records written as text lines (one
// tab-separated line a record) in the same run, printing a line per record,
// per subtotal and per total. Prints both times (median of the runs) and
// their ratio, and checks that both agree on the totals and the number of
// groups.
//
// Usage: report_bench [runs]   (default 5)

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
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "common/shell/chain_context.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "platform/terminal/headless_console.h"
#include "platform/platform.h"
#include "platform/printing/printer.h"
#include "print/kx_print.h"
#include "print/total_line.h"

extern char** environ;

namespace kx {
namespace {

using bench::Median;
using bench::Millis;

constexpr int kRecords = 9999;

const char* kFirst[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David",
                        "Elizabeth", "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica"};
const char* kLast[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
                       "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson"};
const char* kCities[] = {"ALBUQUERQUE", "ATLANTA", "AUSTIN", "BALTIMORE", "BOSTON", "CHARLOTTE", "CHICAGO",
                         "COLUMBUS", "DALLAS", "DENVER", "DETROIT", "EL PASO", "FORT WORTH", "FRESNO", "HOUSTON",
                         "JACKSONVILLE", "KANSAS CITY", "LAS VEGAS", "LONG BEACH", "LOS ANGELES", "MEMPHIS",
                         "MESA", "MIAMI", "MILWAUKEE", "NASHVILLE", "NEW YORK", "OAKLAND", "OMAHA", "PHOENIX",
                         "PORTLAND", "RALEIGH", "SACRAMENTO", "SAN DIEGO", "SAN JOSE", "SEATTLE", "TUCSON",
                         "TULSA", "WASHINGTON", "WICHITA"};

std::vector<FieldDef> Fields() {
  return {{"NAME", 25}, {"CITY", 15}, {"STREET", 30}, {"PHONE", 14}, {"AMOUNT#", 10}, {"QTY#", 5}};
}

// Records in city order, so that every city is one subtotal group.
std::vector<std::vector<std::string>> MakeRecords() {
  std::mt19937 rng(1986);
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < kRecords; ++i) {
    char amount[32], qty[8], phone[32], street[48];
    const long cents = static_cast<long>(rng() % 500000) - 50000;  // -500.00 .. 4,499.99
    std::snprintf(amount, sizeof amount, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100,
                  std::labs(cents) % 100);
    std::snprintf(qty, sizeof qty, "%u", 1 + static_cast<unsigned>(rng() % 20));
    std::snprintf(phone, sizeof phone, "(%03u) %03u-%04u", 200 + static_cast<unsigned>(rng() % 800),
                  static_cast<unsigned>(rng() % 1000), static_cast<unsigned>(rng() % 10000));
    std::snprintf(street, sizeof street, "%u Main St", 1 + static_cast<unsigned>(rng() % 9999));
    records.push_back({std::string(kLast[rng() % std::size(kLast)]) + ", " + kFirst[rng() % std::size(kFirst)],
                       kCities[rng() % std::size(kCities)], street, phone, amount, qty});
  }
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  return records;
}

// The same report over text lines: a line per record, a subtotal block on
// every change of city, the totals at the end.
constexpr const char* kAwkProgram = R"(BEGIN { FS = "\t" }
function block() {
  printf "..Subtotals for %d records..\n", n > out
  printf "%-14s %13.2f\n", "AMOUNT#", sa > out
  printf "%-14s %13.2f\n", "QTY#", sq > out
  printf "%-14s %13.2f\n", "EXT", se > out
  groups++; n = 0; sa = 0; sq = 0; se = 0
}
{
  if (NR > 1 && $2 != city) block()
  city = $2; e = $5 * $6
  printf "%-25s %-15s %10s %5s %12.2f\n", $1, $2, $5, $6, e > out
  n++; sa += $5; sq += $6; se += e; ta += $5; tq += $6; te += e
}
END {
  block()
  printf "TOTALS %.2f %.2f %.2f %d\n", ta, tq, te, groups > out
}
)";

// Runs awk on the lines; returns its wall time in ms.
double RunAwk(const std::string& in, const std::string& out) {
  return bench::TimeProcess({.args = {"awk", "-v", "out=" + out, kAwkProgram, in}, .c_locale = true});
}

int Main(int runs) {
  const std::filesystem::path root = bench::MakeScratchFolder("kx-report-bench");

  Drives drives(root);
  const std::vector<FieldDef> fields = Fields();
  const Layout layout = MakeLayout(fields);
  const auto records = MakeRecords();
  bench::WriteDatabase(root, "A:BENCH", fields, records);
  // NAME, CITY, AMOUNT#, QTY# and the computed column.
  drives.WriteFileAtomic("A:BENCH.RPT", ":SALES BY CITY\r\n 1\r\n 2\r\n 5\r\n 6\r\n(AMOUNT#*QTY#)EXT:12.2\r\n");

  ChainContext start;
  start.database = "A:BENCH";
  start.record_length = static_cast<int16_t>(-layout.record_length);
  start.entry_size = static_cast<int16_t>(layout.entry_size);
  start.screen_width = 80;
  start.record_count = kRecords;
  start.field_count = static_cast<int16_t>(fields.size());
  start.foreground = 7;
  for (size_t i = 0; i < fields.size(); ++i) {
    start.field_names[i + 1] = fields[i].name;
    start.field_lengths[i + 1] = static_cast<int16_t>(fields[i].length);
  }

  const std::string lines_in = (root / "records.txt").string(), awk_out = (root / "awk.txt").string();
  {
    std::ofstream out(lines_in, std::ios::binary);
    for (const auto& r : records) {
      for (size_t f = 0; f < r.size(); ++f) out << (f ? "\t" : "") << r[f];
      out << '\n';
    }
  }

  std::vector<double> kx_times, awk_times;
  for (int run = 0; run < runs; ++run) {
    HeadlessConsole console;
    CapturePrinter printer;
    FixedClock clock;
    Platform platform{console, drives, printer, clock};
    ChainContext context = start;
    console.Type("BENCH{ENTER}D{ENTER}R{ENTER}B{ENTER}REPORT{ENTER}CITY{ENTER}A{ENTER}{WAIT}Q{ENTER}");
    auto t0 = std::chrono::steady_clock::now();
    ProgramExit exit = RunKxPrint(platform, context);
    auto t1 = std::chrono::steady_clock::now();
    if (!exit.error.empty() || console.keys_left() != 0) {
      std::fprintf(stderr, "report run did not complete: %s\n%s\n", exit.error.c_str(), console.Dump().c_str());
      return 1;
    }
    kx_times.push_back(Millis(t1 - t0));
    awk_times.push_back(RunAwk(lines_in, awk_out));
  }

  // Both must agree on the three totals and the number of groups.
  const std::string list = bench::ReadAll(root / "B" / "REPORT.LST");
  const std::string awk = bench::ReadAll(awk_out);
  double ta = 0, tq = 0, te = 0;
  int groups = 0;
  const size_t at = awk.rfind("TOTALS ");
  if (at == std::string::npos || std::sscanf(awk.c_str() + at, "TOTALS %lf %lf %lf %d", &ta, &tq, &te, &groups) != 4) {
    std::fprintf(stderr, "awk wrote no totals\n");
    return 1;
  }
  size_t kx_groups = 0;
  for (size_t p = 0; (p = list.find("..Subtotals for", p)) != std::string::npos; ++p) ++kx_groups;
  const size_t totals = list.find(std::string(23, ' ') + "TOTAL\r\n");
  for (const auto& [name, value] : {std::pair{"AMOUNT#", ta}, std::pair{"QTY#", tq}, std::pair{"EXT", te}}) {
    if (totals == std::string::npos || list.find(TotalLine(name, value) + "\r\n", totals) == std::string::npos) {
      std::fprintf(stderr, "the report's total of %s is not awk's %.2f\n", name, value);
      return 1;
    }
  }
  if (kx_groups != static_cast<size_t>(groups)) {
    std::fprintf(stderr, "%zu subtotal blocks against awk's %d\n", kx_groups, groups);
    return 1;
  }

  const double kx = Median(kx_times), ref = Median(awk_times);
  bench::PrintInProcessNote();
  std::printf("records: %d of %d bytes in %d city groups; list file of %zu bytes\n", kRecords,
              layout.record_length, groups, list.size());
  std::printf("kx-print run: %8.1f ms (median of %d; disk list, subtotals on CITY, 2 numeric totals, 1 computed)\n",
              kx, runs);
  std::printf("awk:          %8.1f ms (median of %d, LC_ALL=C, same records as lines, same sums)\n", ref, runs);
  std::printf("ratio:        %8.2f\n", kx / ref);
  std::filesystem::remove_all(root);
  return 0;
}

}  // namespace
}  // namespace kx

int main(int argc, char** argv) { return kx::Main(kx::bench::RunsFromArguments(argc, argv, 5)); }
