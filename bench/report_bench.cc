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

#include "common/chain_context.h"
#include "common/field_layout.h"
#include "common/header_file.h"
#include "platform/headless_console.h"
#include "platform/platform.h"
#include "platform/printer.h"
#include "print/kx_print.h"
#include "print/total_line.h"

extern char** environ;

namespace kx {
namespace {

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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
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
  std::vector<std::string> args = {"awk", "-v", "out=" + out, kAwkProgram, in};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_store = {"LC_ALL=C"};
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("LC_ALL=", 0) != 0) env_store.push_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "awk", nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::perror("awk");
    std::exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "awk failed\n");
    std::exit(2);
  }
  return Millis(t1 - t0);
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Main(int runs) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kx-report-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  const std::filesystem::path root = pattern;
  std::filesystem::create_directory(root / "A");
  std::filesystem::create_directory(root / "B");

  Drives drives(root);
  const std::vector<FieldDef> fields = Fields();
  const Layout layout = MakeLayout(fields);
  const auto records = MakeRecords();
  WriteHeader(drives, "A:BENCH", fields, ScrambleKey{});
  {
    std::ofstream data(root / "A" / "BENCH.DTA", std::ios::binary);
    std::ofstream index(root / "A" / "BENCH.INX", std::ios::binary);
    for (size_t i = 0; i < records.size(); ++i) {
      data << JoinRecord(layout, records[i]);
      index << BuildIndexEntry(layout, records[i], static_cast<int>(i + 1));
    }
    data << DataEndMarker(layout);
    index << IndexEndMarker(layout);
  }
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
  const std::string list = ReadAll(root / "B" / "REPORT.LST");
  const std::string awk = ReadAll(awk_out);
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

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  return kx::Main(runs < 1 ? 1 : runs);
}
