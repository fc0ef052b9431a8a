// Times a whole sort run: a database of 9,998 records of 8 fields (200
// characters a record) sorted on a text field and a numeric field through the
// headless console, from the first question to the closing choice. For scale,
// the same keys written as text lines are ordered by the system's `sort`
// program in the same run. Prints both times (median of the runs) and their
// ratio, and checks that both orders agree.
//
// Usage: sort_bench [runs]   (default 5)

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
#include "common/shell/screen.h"
#include "common/database/text_items.h"
#include "platform/terminal/headless_console.h"
#include "platform/platform.h"
#include "platform/printing/printer.h"
#include "sort/kx_sort.h"

// Gives one set of made-up records to two sorters by separate routes: as database files for
// RunKxSort, and as city and amount lines for the system's sort. Main writes both inputs first,
// times the two in turn on each run, then walks the index beside the sorted lines. An index entry
// yields only a record number here, so the records stay in memory in the order they were written.
// The figures are printed only once every position has matched.
extern char** environ;

namespace kx {
namespace {

using bench::Median;
using bench::Millis;

constexpr int kRecords = 9998;

const char* kFirst[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David",
                        "Elizabeth", "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas",
                        "Sarah", "Charles", "Karen", "Daniel", "Nancy", "Matthew", "Lisa", "Anthony", "Betty"};
const char* kLast[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez",
                       "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor",
                       "Moore", "Jackson", "Martin", "Lee", "Perez", "Thompson", "White", "Harris", "Sanchez",
                       "Clark", "Ramirez", "Lewis", "Robinson", "Walker", "Young", "Allen", "King", "Wright"};
// Fifty cities over 9,998 records give about 200 records a city, so the amount decides much of the
// order. None is longer than the 25 characters of CITY.
const char* kCities[] = {"New York", "Los Angeles", "Chicago", "Houston", "Phoenix", "Philadelphia",
                         "San Antonio", "San Diego", "Dallas", "San Jose", "Austin", "Jacksonville",
                         "Fort Worth", "Columbus", "Charlotte", "Indianapolis", "Seattle", "Denver",
                         "Washington", "Boston", "El Paso", "Nashville", "Detroit", "Oklahoma City", "Portland",
                         "Las Vegas", "Memphis", "Louisville", "Baltimore", "Milwaukee", "Albuquerque",
                         "Tucson", "Fresno", "Sacramento", "Kansas City", "Mesa", "Atlanta", "Omaha",
                         "Colorado Springs", "Raleigh", "Long Beach", "Virginia Beach", "Miami", "Oakland",
                         "Minneapolis", "Tulsa", "Bakersfield", "Wichita", "Arlington", "Aurora"};
const char* kStates[] = {"New York", "California", "Illinois", "Texas", "Arizona", "Pennsylvania", "Florida",
                         "Ohio", "North Carolina", "Indiana", "Washington", "Colorado", "Massachusetts"};
const char* kStreets[] = {"Main St", "Oak Ave", "Maple Dr", "Cedar Ln", "Pine St", "Elm St", "Washington Blvd",
                          "Lake Rd", "Hill St", "Park Ave", "Sunset Blvd", "Broadway", "River Rd"};
const char* kCompanies[] = {"Acme Supply Co.", "Globex Corporation", "Initech", "Umbrella Freight",
                            "Stark Hardware", "Wayne Paper Goods", "Hooli Services", "Vandelay Imports",
                            "Pied Piper Storage", "Soylent Foods Inc."};

std::vector<FieldDef> Fields() {
  // The lengths add up to 200. Main relies on the positions: CITY is item 3 and AMOUNT# item 7 of
  // a record, counted from 0.
  return {{"NAME", 30},  {"COMPANY", 35}, {"STREET", 40}, {"CITY", 25},
          {"STATE", 20}, {"ZIP", 10},     {"PHONE", 20},  {"AMOUNT#", 20}};
}

std::vector<std::vector<std::string>> MakeRecords() {
  // A fixed seed gives the same sequence of random numbers on every start, so figures from
  // separate starts can be compared.
  std::mt19937 rng(1984);
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < kRecords; ++i) {
    char amount[32], zip[16], phone[32], street[64];
    // The cast comes before the subtraction because rng() is unsigned: a draw of 199,995 must
    // become -5, not a huge positive number.
    long cents = static_cast<long>(rng() % 2000000) - 200000;  // -2,000.00 .. 17,999.99
    // The sign is written apart from the digits, since -5 / 100 is 0 and would lose it: -5 cents
    // gives "-0.05".
    std::snprintf(amount, sizeof amount, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100,
                  std::labs(cents) % 100);
    std::snprintf(zip, sizeof zip, "%05u", static_cast<unsigned>(rng() % 100000));
    std::snprintf(phone, sizeof phone, "(%03u) %03u-%04u", 200 + static_cast<unsigned>(rng() % 800),
                  static_cast<unsigned>(rng() % 1000), static_cast<unsigned>(rng() % 10000));
    std::snprintf(street, sizeof street, "%u %s", 1 + static_cast<unsigned>(rng() % 9999), bench::Pick(rng, kStreets));
    // The values must stand in the order of Fields(), which names them by position only.
    records.push_back({std::string(bench::Pick(rng, kLast)) + ", " + bench::Pick(rng, kFirst), bench::Pick(rng, kCompanies), street,
                       bench::Pick(rng, kCities), bench::Pick(rng, kStates), zip, phone, amount});
  }
  return records;
}

// Runs the system's sort on the key lines; returns its wall time in ms.
double RunSystemSort(const std::string& in, const std::string& out) {
  // Field 1 ascends as text and field 2 descends as a number, matching the answers typed to the
  // sort program. Lines with equal keys are identical text, so their order among themselves cannot
  // matter.
  return bench::TimeProcess({.args = {"sort", "-t", "\t", "-k1,1", "-k2,2nr", "-o", out, in}, .c_locale = true});
}

int Main(int runs) {
  const std::filesystem::path root = bench::MakeScratchFolder("kx-sort-bench");

  Drives drives(root);
  const std::vector<FieldDef> fields = Fields();
  const Layout layout = MakeLayout(fields);
  const auto records = MakeRecords();
  bench::WriteDatabase(root, "A:BENCH", fields, records, /*with_index=*/false);

  ChainContext start;
  start.database = "A:BENCH";
  start.record_length = static_cast<int16_t>(layout.record_length);
  start.entry_size = static_cast<int16_t>(layout.entry_size);
  start.screen_width = 80;
  start.record_count = kRecords;
  start.field_count = static_cast<int16_t>(fields.size());
  start.foreground = 7;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Slots count from 1 here, so NAME goes to slot 1 and AMOUNT# to slot 8; slot 0 is left as it
    // was.
    start.field_names[i + 1] = fields[i].name;
    start.field_lengths[i + 1] = static_cast<int16_t>(fields[i].length);
  }

  // The same keys as text lines: the city upper-cased as the sort compares
  // it, a tab, the amount.
  const std::string lines_in = (root / "keys.txt").string(), lines_out = (root / "sorted.txt").string();
  {
    // The enclosing block closes the stream, so all lines are in the file before the system's sort
    // opens it.
    std::ofstream out(lines_in, std::ios::binary);
    // The check after the runs rebuilds this line with the same expression; change both together.
    for (const auto& r : records) out << UpperCase(FitToLength(r[3], 25)) << '\t' << r[7] << '\n';
  }

  std::vector<double> kx_times, sort_times;
  std::string index;
  for (int run = 0; run < runs; ++run) {
    HeadlessConsole console;
    CapturePrinter printer;
    FixedClock clock;
    Platform platform{console, drives, printer, clock};
    // Each run gets its own copy, because the program works on the context it is given and the
    // next run must start from the same values.
    ChainContext context = start;
    // CITY ascending, then AMOUNT# descending; the bare Enter answers the next question with
    // nothing. All keys are queued before the clock starts.
    console.Type("CITY{ENTER}A{ENTER}AMOUNT#{ENTER}D{ENTER}{ENTER}A{ENTER}Q{ENTER}");
    auto t0 = std::chrono::steady_clock::now();
    ProgramExit exit = RunKxSort(platform, context);
    auto t1 = std::chrono::steady_clock::now();
    // A run counts only if it reports no error, used up every typed key and still has all the
    // records; a changed question would otherwise give a meaningless time.
    if (!exit.error.empty() || console.keys_left() != 0 || context.record_count != kRecords) {
      std::fprintf(stderr, "sort run did not complete:\n%s\n", console.Dump().c_str());
      return 1;
    }
    kx_times.push_back(Millis(t1 - t0));
    // Taken right after the other time, so that a change in machine load tends to touch both.
    sort_times.push_back(RunSystemSort(lines_in, lines_out));
  }

  // Both orders must agree on (city, amount) at every position.
  index = drives.ReadFile("A:BENCH.INX");
  std::ifstream sorted(lines_out, std::ios::binary);
  std::string line;
  const size_t e = static_cast<size_t>(layout.entry_size);
  for (int p = 0; p < kRecords; ++p) {
    // Entry p starts at byte p * e: the third entry (p = 2) at 2 * e. The record number in it
    // counts from 1, hence the range test before records[r - 1] is used.
    int r = EntryRecordNumber(index.substr(static_cast<size_t>(p) * e, e));
    if (r < 1 || r > kRecords || !std::getline(sorted, line)) {
      std::fprintf(stderr, "index entry %d is wrong\n", p + 1);
      return 1;
    }
    const auto& rec = records[static_cast<size_t>(r - 1)];
    std::string mine = UpperCase(FitToLength(rec[3], 25)) + '\t' + rec[7];
    // Keys are compared, not record numbers, so two records with the same city and amount may come
    // in either order.
    if (mine != line) {
      std::fprintf(stderr, "orders differ at %d: \"%s\" against \"%s\"\n", p + 1, mine.c_str(), line.c_str());
      return 1;
    }
  }

  const double kx = Median(kx_times), gnu = Median(sort_times);
  bench::PrintInProcessNote();
  std::printf("records: %d of %d bytes, sorted on CITY ascending and AMOUNT# descending\n", kRecords,
              layout.record_length);
  std::printf("kx-sort run:  %8.1f ms (median of %d)\n", kx, runs);
  std::printf("system sort:  %8.1f ms (median of %d, LC_ALL=C, same keys as lines)\n", gnu, runs);
  // Above 1 the sort run is slower than the system's sort: 30 ms against 10 ms prints 3.00.
  std::printf("ratio:        %8.2f\n", kx / gnu);
  std::filesystem::remove_all(root);
  return 0;
}

}  // namespace
}  // namespace kx

// The exit status is 1 when a run did not complete or the orders differ, so a calling script can
// tell.
int main(int argc, char** argv) { return kx::Main(kx::bench::RunsFromArguments(argc, argv, 5)); }
