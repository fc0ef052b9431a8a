// Times the main program's record searches over a database of 9,999
// records, through the headless console: a key search (DIS) and FIN
// searches that match only the last record. Each figure is the time from
// the Enter that starts the search to the next key the program asks for,
// the best and the median of several runs. Beside each, in the same run,
// `grep -c` looks for the same text in the same data file as a whole
// process, and the ratio of the two medians is shown (below 1: the search
// is faster than grep).
//
//   cmake --build build --target record_search_bench && build/bin/record_search_bench

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "bench/bench_harness.h"
#include "common/shell/chain_context.h"
#include "platform/terminal/headless_console.h"
#include "platform/platform.h"

namespace kx {
namespace {

using bench::Clock;

// Notes when each key is asked for.
class TimingConsole : public HeadlessConsole {
 public:
  int ReadKey() override {
    asked.push_back(Clock::now());
    return HeadlessConsole::ReadKey();
  }
  std::vector<Clock::time_point> asked;
};

constexpr int kRecords = 9999;

std::string Pad(std::string value, size_t length) {
  value.resize(length, ' ');
  return value;
}

// NAME (15), CITY (10), ZIP (5); record p is data record p. Only the last
// record is named ZZTOP and lives in LASTVILLE; the others are named
// `name_prefix` and a number.
void MakeDatabase(const std::filesystem::path& drive, const std::string& base, const std::string& name_prefix) {
  bench::WriteAll(drive / (base + ".HDR"), "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
  std::string index, data;
  for (int p = 1; p <= kRecords; ++p) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", p);
    std::string name = p == kRecords ? "ZZTOP" : name_prefix + number;
    std::string city = p == kRecords ? "LASTVILLE" : std::string("TOWN") + number;
    std::string zip = number;
    data += Pad(name, 15) + Pad(city, 10) + Pad(zip, 5) + "\r";
    index += name.substr(0, 2) + city.substr(0, 2) + zip.substr(0, 2) + number;
  }
  data += '\\';
  data += std::string(30, ' ');
  index += std::string(10, '\\');
  bench::WriteAll(drive / (base + ".DTA"), data);
  bench::WriteAll(drive / (base + ".INX"), index);
}

struct Figure {
  const char* what;
  std::string database;
  std::string keys;  // up to and including the Enter that starts the search
  std::string grep_for;  // what grep -c looks for in the same data file
};

size_t KeyCount(const std::string& script) {
  size_t n = 0;
  for (int k : ParseKeyScript(script)) n += (k >= 0);
  return n;
}

// Runs the program once; returns the search time in microseconds, or -1
// when the search did not end on the last record.
double RunOnce(const std::filesystem::path& root, const Figure& f) {
  TimingConsole console;
  Drives drives(root);
  CapturePrinter printer;
  FixedClock clock;
  Platform platform{console, drives, printer, clock};
  ChainContext context;
  // The run ends at the question after the search, when the keys run out.
  const std::string before = "a{ENTER}" + f.database + "{ENTER}" + f.keys;
  console.Type(before);
  try {
    RunKxBase(platform, context);
  } catch (const KeysExhausted&) {
  }
  if (console.RowText(1).rfind("RECORD # 9999 ", 0) != 0) return -1;
  const size_t k = KeyCount(before);
  if (console.asked.size() <= k) return -1;
  return std::chrono::duration<double, std::micro>(console.asked[k] - console.asked[k - 1]).count();
}

// Runs `grep -c text file` with its output thrown away; returns its wall
// time in microseconds, or -1 when it failed or found nothing.
double RunGrep(const std::string& text, const std::filesystem::path& file) {
  const double ms =
      bench::TimeProcess({.args = {"grep", "-c", text, file.string()}, .output = "/dev/null", .may_fail = true});
  return ms < 0 ? -1 : ms * 1000;
}

struct Times {
  double best = 0, median = 0;
};

Times Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return Times{times.front(), times[times.size() / 2]};
}

}  // namespace
}  // namespace kx

int main() {
  using namespace kx;
  const std::filesystem::path root = bench::MakeScratchFolder("kx-search-bench");
  MakeDatabase(root / "A", "BENCH", "AB");
  MakeDatabase(root / "A", "SAMEKEY", "ZZ");  // every name passes the key's pre-test

  const Figure figures[] = {
      {"key search (DIS ZZTOP), one candidate", "BENCH", "DIS{ENTER}ZZTOP{ENTER}", "ZZTOP"},
      {"key search (DIS ZZTOP), every record a candidate", "SAMEKEY", "DIS{ENTER}ZZTOP{ENTER}", "ZZTOP"},
      {"FIN NAME=ZZT, one candidate", "BENCH", "FIN{ENTER}NAME{ENTER}ZZT{ENTER}", "ZZT"},
      {"FIN CITY=>LAST (scan, every record read)", "BENCH", "FIN{ENTER}CITY{ENTER}>LAST{ENTER}", "LAST"},
  };
  constexpr int kRuns = 15;
  bench::PrintInProcessNote();
  std::printf("Searches over %d records, matching only the last one (%d runs each, times in us);\n", kRecords, kRuns);
  std::printf("grep: grep -c for the same text in the same data file, as a whole process\n");
  std::printf("  %-50s %8s %8s %8s %8s %7s\n", "", "best", "median", "grep", "grep", "ratio");
  std::printf("  %-50s %8s %8s %8s %8s %7s\n", "", "", "", "best", "median", "median");
  int failures = 0;
  for (const Figure& f : figures) {
    std::vector<double> times, grep_times;
    for (int i = 0; i < kRuns; ++i) {
      double t = RunOnce(root, f);
      double g = RunGrep(f.grep_for, root / "A" / (f.database + ".DTA"));
      if (t < 0 || g < 0) {
        ++failures;
        break;
      }
      times.push_back(t);
      grep_times.push_back(g);
    }
    if (times.size() < static_cast<size_t>(kRuns)) {
      std::printf("  %-50s FAILED: the last record was not found, or grep failed\n", f.what);
      continue;
    }
    Times search = Summarise(times), grep = Summarise(grep_times);
    std::printf("  %-50s %8.0f %8.0f %8.0f %8.0f %7.3f\n", f.what, search.best, search.median, grep.best,
                grep.median, search.median / grep.median);
  }
  std::printf("Reproduce: cmake --build build --target record_search_bench && build/bin/record_search_bench\n");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return failures == 0 ? 0 : 1;
}
