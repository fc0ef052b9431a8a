// Times the import program reading 9,998 records of 8 fields (200
// characters a record) from each of its three input forms, through the
// headless line console from the first question to the report: a text file
// and a mail-merge file of 9,998 records, and a DIF file whose two heading
// tuples and 9,996 records make 9,998 records. For scale, the database shell
// imports the mail-merge file (which is CSV) into a table of its own in a
// database file, in the same run. Prints the times (median of the runs) and
// the ratios, and checks that every record arrived.
//
// Usage: import_bench [runs]   (default 5)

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
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/shell/line_program.h"
#include "export/export_formats.h"
#include "import/kx_impor.h"
#include "platform/clock.h"
#include "platform/terminal/headless_line_console.h"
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

// Data records (L + 1 bytes each).
std::vector<std::string> MakeRecords(const Layout& layout) {
  std::mt19937 rng(1984);
  std::vector<std::string> records;
  for (int i = 0; i < kRecords; ++i) {
    char amount[32], zip[16], phone[32], street[64];
    long cents = static_cast<long>(rng() % 2000000) - 200000;
    std::snprintf(amount, sizeof amount, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100,
                  std::labs(cents) % 100);
    std::snprintf(zip, sizeof zip, "%05u", static_cast<unsigned>(rng() % 100000));
    std::snprintf(phone, sizeof phone, "(%03u) %03u-%04u", 200 + static_cast<unsigned>(rng() % 800),
                  static_cast<unsigned>(rng() % 1000), static_cast<unsigned>(rng() % 10000));
    std::snprintf(street, sizeof street, "%u %s", 1 + static_cast<unsigned>(rng() % 9999), bench::Pick(rng, kStreets));
    records.push_back(JoinRecord(layout, {std::string(bench::Pick(rng, kLast)) + ", " + bench::Pick(rng, kFirst),
                                          bench::Pick(rng, kCompanies), street, bench::Pick(rng, kCities), bench::Pick(rng, kStates),
                                          zip, phone, amount}));
  }
  return records;
}

// Runs the database shell with the arguments; returns its wall time in ms.
double RunShell(std::vector<std::string> args) {
  args.insert(args.begin(), "sqlite3");
  return bench::TimeProcess({.args = args});
}

// One import of B:IN.<extension> into A:BENCH; its time in ms, or a
// negative number when it did not import every record.
double RunImport(Drives& drives, const std::string& extension, char format) {
  HeadlessLineConsole console;
  CapturePrinter printer;
  FixedClock clock;
  LinePlatform platform{console, drives, printer, clock};
  console.Type("B\nIN." + extension + "\nA\nBENCH\n" + std::string(1, format) + "\n");
  auto t0 = std::chrono::steady_clock::now();
  const int status = KxImpor(platform);
  auto t1 = std::chrono::steady_clock::now();
  const std::vector<std::string> lines = console.Lines();
  if (status != 0 || lines.size() < 2 || lines[lines.size() - 2] != "Records imported: " + std::to_string(kRecords)) {
    std::fprintf(stderr, "import of IN.%s did not complete:\n%s\n", extension.c_str(), console.transcript().c_str());
    return -1;
  }
  return Millis(t1 - t0);
}

int Main(int runs) {
  const std::filesystem::path root = bench::MakeScratchFolder("kx-import-bench");

  Drives drives(root);
  const std::vector<FieldDef> fields = Fields();
  const Layout layout = MakeLayout(fields);
  const std::vector<std::string> records = MakeRecords(layout);
  WriteHeader(drives, "A:BENCH", fields, ScrambleKey{});

  struct Form {
    const char* name;
    std::string extension;
    char answer;
    std::vector<double> times;
  };
  std::vector<Form> forms = {{"text", "TXT", '2', {}}, {"mail-merge", "WS", '1', {}}, {"DIF", "DIF", '3', {}}};
  drives.WriteFileAtomic("B:IN.TXT", ExportFile(ExportFormat::kText, layout, records, 0));
  drives.WriteFileAtomic("B:IN.WS", ExportFile(ExportFormat::kMailMerge, layout, records, 0));
  // The two heading tuples count as records.
  const std::vector<std::string> dif_records(records.begin(), records.end() - 2);
  drives.WriteFileAtomic("B:IN.DIF", ExportFile(ExportFormat::kDif, layout, dif_records, 0));

  const std::string table = "CREATE TABLE bench(name TEXT, company TEXT, street TEXT, city TEXT, state TEXT, "
                            "zip TEXT, phone TEXT, amount REAL);";
  const std::string shell_db = (root / "bench.sqlite").string();
  const std::string csv = (root / "B" / "IN.WS").string();
  std::vector<double> shell_times;
  for (int run = 0; run < runs; ++run) {
    for (Form& form : forms) {
      const double ms = RunImport(drives, form.extension, form.answer);
      if (ms < 0) return 1;
      form.times.push_back(ms);
    }
    std::filesystem::remove(shell_db);
    shell_times.push_back(RunShell({shell_db, table, ".import --csv " + csv + " bench"}));
  }

  // Every record arrived in the shell's table too.
  const std::string count_file = (root / "count.txt").string();
  const std::string count_command = "sqlite3 '" + shell_db + "' 'SELECT count(*) FROM bench;' >'" + count_file + "'";
  std::string counted;
  if (std::system(count_command.c_str()) == 0) std::getline(std::ifstream(count_file) >> std::ws, counted);
  if (counted != std::to_string(kRecords)) {
    std::fprintf(stderr, "sqlite3 imported %s records\n", counted.c_str());
    return 1;
  }

  const double shell = Median(shell_times);
  bench::PrintInProcessNote();
  std::printf("records: %d of %d bytes (DIF: 2 heading tuples and %d records)\n", kRecords, layout.record_length,
              kRecords - 2);
  for (const Form& form : forms) {
    std::printf("kx-impor %-12s %8.1f ms (median of %d)   ratio to sqlite3: %5.2f\n", form.name, Median(form.times),
                runs, Median(form.times) / shell);
  }
  std::printf("sqlite3 CSV import:   %8.1f ms (median of %d, a process of its own, into a database file)\n", shell,
              runs);
  std::filesystem::remove_all(root);
  return 0;
}

}  // namespace
}  // namespace kx

int main(int argc, char** argv) { return kx::Main(kx::bench::RunsFromArguments(argc, argv, 5)); }
