// Times the main program's record searches over a database of 9,999
// records, through the headless console: a key search (DIS) and FIN
// searches that match only the last record. Each figure is the time from
// the Enter that starts the search to the next key the program asks for,
// the best and the median of several runs.
//
//   cmake --build build --target record_search_bench && build/bin/record_search_bench

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "common/chain_context.h"
#include "platform/headless_console.h"
#include "platform/platform.h"

namespace kx {
namespace {

using Clock = std::chrono::steady_clock;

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

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Pad(std::string value, size_t length) {
  value.resize(length, ' ');
  return value;
}

// NAME (15), CITY (10), ZIP (5); record p is data record p. Only the last
// record is named ZZTOP and lives in LASTVILLE; the others are named
// `name_prefix` and a number.
void MakeDatabase(const std::filesystem::path& drive, const std::string& base, const std::string& name_prefix) {
  WriteBytes(drive / (base + ".HDR"), "NAME\r\n 15\r\nCITY\r\n 10\r\nZIP\r\n 5\r\n");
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
  WriteBytes(drive / (base + ".DTA"), data);
  WriteBytes(drive / (base + ".INX"), index);
}

struct Figure {
  const char* what;
  std::string database;
  std::string keys;  // up to and including the Enter that starts the search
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

}  // namespace
}  // namespace kx

int main() {
  using namespace kx;
  std::string pattern = (std::filesystem::temp_directory_path() / "kx-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path root = pattern;
  std::filesystem::create_directory(root / "A");
  MakeDatabase(root / "A", "BENCH", "AB");
  MakeDatabase(root / "A", "SAMEKEY", "ZZ");  // every name passes the key's pre-test

  const Figure figures[] = {
      {"key search (DIS ZZTOP), one candidate", "BENCH", "DIS{ENTER}ZZTOP{ENTER}"},
      {"key search (DIS ZZTOP), every record a candidate", "SAMEKEY", "DIS{ENTER}ZZTOP{ENTER}"},
      {"FIN NAME=ZZT, one candidate", "BENCH", "FIN{ENTER}NAME{ENTER}ZZT{ENTER}"},
      {"FIN CITY=>LAST (scan, every record read)", "BENCH", "FIN{ENTER}CITY{ENTER}>LAST{ENTER}"},
  };
  constexpr int kRuns = 15;
  std::printf("Searches over %d records, matching only the last one (%d runs each)\n", kRecords, kRuns);
  int failures = 0;
  for (const Figure& f : figures) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
      double t = RunOnce(root, f);
      if (t < 0) {
        ++failures;
        break;
      }
      times.push_back(t);
    }
    if (times.empty()) {
      std::printf("  %-50s FAILED: the last record was not found\n", f.what);
      continue;
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-50s best %9.0f us   median %9.0f us\n", f.what, times.front(), times[times.size() / 2]);
  }
  std::printf("Reproduce: cmake --build build --target record_search_bench && build/bin/record_search_bench\n");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return failures == 0 ? 0 : 1;
}
