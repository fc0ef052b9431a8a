// Times the programs as a user runs them, each a whole process from its
// start to its end: the line programs with their answers coming through a
// pipe, the full-screen ones on a pseudo-terminal of 80 x 25 driven by a small
// runner that answers each question once it is shown. Every run is set
// beside a peer that does the same work as a whole process of its own, and
// beside a plain `cp` of the database's files (which touches every byte once).
// The CSV runs set the import of a CSV file with a heading row, and the
// export of one through the main program, beside the database shell's
// `.import --csv` (its table made from the heading) and `.mode csv` export
// with headings.
// Two databases: 9,998 mailing records of 8 fields (200 characters), and the
// largest the format holds, 9,998 records of 41 fields of 65 characters
// (26.6 MB). Prints the medians of the runs and the ratios, and checks that
// each run did its work.
//
// Usage: whole_process_bench [runs]   (default 3; the programs are found
// beside this one)

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "export/export_formats.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using bench::Median;

constexpr int kRecords = 9998;

const char* kWords[] = {"Smith",   "Johnson", "Boston",  "Austin", "Main St", "Oak Ave",  "Acme Supply",
                        "Initech", "Globex",  "Chicago", "Denver", "Phoenix", "Maple Dr", "Cedar Ln"};

struct Database {
  const char* what;
  std::vector<FieldDef> fields;
  std::vector<std::vector<std::string>> records;
};

// Text of about `length` characters made of words, with a number in it so
// that records differ.
std::string Text(std::mt19937& rng, size_t length) {
  std::string text = std::to_string(rng() % 100000) + " ";
  while (text.size() < length) text += std::string(bench::Pick(rng, kWords)) + " ";
  text.resize(length);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Amount(std::mt19937& rng) {
  char amount[32];
  std::snprintf(amount, sizeof amount, "%u.%02u", static_cast<unsigned>(rng() % 100000),
                static_cast<unsigned>(rng() % 100));
  return amount;
}

// NAME, CITY, ..., AMOUNT#: the sort and the report use the second and the
// last field, the search the first.
Database MailingDatabase() {
  Database db{"9,998 records of 8 fields (200 characters)",
              {{"NAME", 30},
               {"CITY", 25},
               {"COMPANY", 35},
               {"STREET", 40},
               {"STATE", 20},
               {"ZIP", 10},
               {"PHONE", 20},
               {"AMOUNT#", 20}},
              {}};
  std::mt19937 rng(1984);
  for (int r = 0; r < kRecords; ++r) {
    std::vector<std::string> values;
    for (size_t f = 0; f + 1 < db.fields.size(); ++f) values.push_back(Text(rng, db.fields[f].length));
    values.push_back(Amount(rng));
    db.records.push_back(values);
  }
  return db;
}

Database LargestDatabase() {
  Database db{"9,998 records of 41 fields of 65 characters (the largest)", {}, {}};
  for (int f = 1; f <= 41; ++f) {
    db.fields.push_back({f == 1 ? "NAME" : f == 2 ? "CITY" : f == 41 ? "AMOUNT#" : "F" + std::to_string(f), 65});
  }
  std::mt19937 rng(2024);
  for (int r = 0; r < kRecords; ++r) {
    std::vector<std::string> values;
    for (int f = 1; f <= 40; ++f) values.push_back(Text(rng, 65));
    values.push_back(Amount(rng));
    db.records.push_back(values);
  }
  return db;
}

struct Figure {
  std::string what;  // our run
  std::string peer;  // what the peer is
  std::vector<double> ours, peers, cps;
  std::vector<double> durable_cps;  // cp of the files then sync of the copies, where measured
};

void Print(const Figure& f, int runs) {
  for (double t : f.ours) {
    if (t < 0) {
      std::printf("  %-38s FAILED\n", f.what.c_str());
      return;
    }
  }
  const double ours = Median(f.ours), peer = Median(f.peers), cp = Median(f.cps);
  std::printf("  %-38s %8.1f ms | %-36s %8.1f ms | ratio %5.2f | to cp (%6.1f ms) %5.2f", f.what.c_str(), ours,
              f.peer.c_str(), peer, ours / peer, cp, ours / cp);
  if (!f.durable_cps.empty()) {
    const double durable = Median(f.durable_cps);
    std::printf(" | to cp + sync (%6.1f ms) %5.2f", durable, ours / durable);
  }
  std::printf("\n");
}

std::string Strings(const std::vector<fs::path>& files) {
  std::string list;
  for (const fs::path& f : files) list += " '" + f.string() + "'";
  return list;
}

int RunSize(const Database& db, const fs::path& bin, int runs) {
  const fs::path root = bench::MakeScratchFolder("kx-whole-bench");
  fs::create_directory(root / "CP");
  const Layout layout = MakeLayout(db.fields);
  const std::vector<std::string> stored = bench::WriteDatabase(root, "A:BENCH", db.fields, db.records);
  const std::vector<fs::path> files = bench::DatabaseFiles(root, "A:BENCH");
  const fs::path keep = root / "KEEP";
  fs::create_directory(keep);
  for (const fs::path& f : files) fs::copy_file(f, keep / f.filename());
  auto restore = [&] {
    for (const fs::path& f : files) fs::copy_file(keep / f.filename(), f, fs::copy_options::overwrite_existing);
  };

  // The answers of the line programs, and the inputs of the import and the
  // peers.
  bench::WriteAll(root / "import.answers", "B\nIN.TXT\nA\nBENCH\n2\n");
  bench::WriteAll(root / "csv_import.answers", "B\nIN.CSV\nA\nBENCH\n4\n");
  bench::WriteAll(root / "fix.answers", "A\nBENCH\n");
  bench::WriteAll(root / "B" / "IN.TXT", ExportFile(ExportFormat::kText, layout, stored, 0));
  const fs::path csv = root / "IN.CSV";
  bench::WriteAll(csv, ExportFile(ExportFormat::kMailMerge, layout, stored, 0));
  // The same records as a CSV file with its heading row, for kx-impor and
  // for the database shell, which makes its table from the heading.
  const fs::path headed_csv = root / "B" / "IN.CSV";
  bench::WriteAll(headed_csv, ExportFile(ExportFormat::kCsv, layout, stored, 0));
  const fs::path sqlite_csv_db = root / "peer-csv.sqlite";
  std::string create = "CREATE TABLE t(";
  for (size_t f = 0; f < db.fields.size(); ++f) create += (f ? ", c" : "c") + std::to_string(f);
  create += ");";
  const fs::path sqlite_db = root / "peer.sqlite";
  std::string keys;  // the sort keys as lines: CITY, a tab, the record number
  for (size_t r = 0; r < db.records.size(); ++r) keys += db.records[r][1] + "\t" + std::to_string(r + 1) + "\n";
  bench::WriteAll(root / "keys.txt", keys);
  const std::string last_name = db.records.back()[0];
  const std::string find = last_name.substr(0, 12);

  const std::string cp_command = "cp" + Strings(files) + " '" + (root / "CP").string() + "'";
  const std::string data_file = files[2].string(), data_copy = (root / "CP" / "BENCH.DTA").string();
  const std::string cp_sync = "cp '" + data_file + "' '" + data_copy + "' && sync '" + data_copy + "'";
  // Every file of the database copied and made durable.
  std::vector<fs::path> copies;
  for (const fs::path& f : files) copies.push_back(root / "CP" / f.filename());
  const std::string cp_sync_all = cp_command + " && sync" + Strings(copies);

  const std::string enter = "\r";
  const std::string f7 = "\x1b[18~", f8 = "\x1b[19~";
  const std::vector<bench::TerminalStep> open_database = {
      {"for the Database:", "a" + enter}, {"Database name:", "bench" + enter}, {"Records", ""}};
  const std::vector<bench::TerminalStep> quit_base = {{"Your Command:", "END" + enter + "Q" + enter}};
  auto base_run = [&](std::vector<bench::TerminalStep> steps) {
    std::vector<bench::TerminalStep> all = open_database;
    all.insert(all.end(), steps.begin(), steps.end());
    return bench::TerminalRun{{(bin / "kx-base").string()}, root, all, ""};
  };

  std::vector<Figure> figures = {
      {"kx-impor, text file (pipe)", "sqlite3 CSV import", {}, {}, {}},
      {"kx-fix (pipe)", "cp + sync of the data file", {}, {}, {}},
      {"kx-base, sort on CITY (terminal)", "sort -k1,1 of the keys (LC_ALL=C)", {}, {}, {}},
      {"kx-base, export to .WS (terminal)", "sqlite3 CSV export", {}, {}, {}},
      {"kx-base, FIN NAME (terminal)", "grep -c of the name in the data", {}, {}, {}},
      {"kx-util, copy (terminal)", "cp + sync of the data file", {}, {}, {}},
      {"kx-base, report to printer (terminal)", "awk: the same columns and total", {}, {}, {}},
      {"kx-print, report to printer (command)", "awk: the same columns and total", {}, {}, {}, {}},
      {"kx-print, report to list file (command)", "awk: the same columns and total", {}, {}, {}, {}},
      {"kx-impor, CSV file (pipe)", "sqlite3 .import --csv (heading)", {}, {}, {}, {}},
      {"kx-base, export to .CSV (terminal)", "sqlite3 .mode csv export", {}, {}, {}, {}},
      {"kx-sort --key CITY (command line)", "sort -k1,1 of the keys (LC_ALL=C)", {}, {}, {}, {}},
      {"kx-util copy (command line)", "cp + sync of the data file", {}, {}, {}, {}},
      {"kx-fix A:BENCH (command line)", "cp + sync of the data file", {}, {}, {}, {}},
      {"kx-expor --format mailmerge (command)", "sqlite3 CSV export", {}, {}, {}, {}},
      {"kx-expor --format cells (command)", "sqlite3 CSV export", {}, {}, {}, {}},
      {"kx-expor --format dif (command)", "sqlite3 CSV export", {}, {}, {}, {}},
      {"kx-expor --format text (command)", "sqlite3 CSV export", {}, {}, {}, {}},
      {"kx-expor --format csv (command)", "sqlite3 .mode csv export", {}, {}, {}, {}},
      {"kx-impor --format csv (command line)", "sqlite3 .import --csv (heading)", {}, {}, {}, {}},
  };
  // The first of the command-line exports; the formats in the order above.
  constexpr size_t kFirstExportJob = 14;
  const char* const kExportFormats[] = {"mailmerge", "cells", "dif", "text", "csv"};
  const char* const kExportExtensions[] = {"WS", "VC", "DIF", "TXT", "CSV"};
  // The report: NAME, CITY and AMOUNT# of every record and the total; awk
  // cuts the same columns from the data file and adds the amounts.
  const size_t last = db.fields.size();
  bench::WriteAll(root / "A" / "BENCH.RPT", ":SALES\r\n 1\r\n 2\r\n " + std::to_string(last) + "\r\n");
  const int amount_at = layout.starts[last - 1] + 1, amount_length = db.fields[last - 1].length;
  const std::string awk_program = "BEGIN { RS = \"\\r\" } { a = substr($0, " + std::to_string(amount_at) + ", " +
                                  std::to_string(amount_length) + "); print substr($0, 1, " +
                                  std::to_string(db.fields[0].length) + "), substr($0, " +
                                  std::to_string(db.fields[0].length + 1) + ", " +
                                  std::to_string(db.fields[1].length) + "), a; t += a } END { print t }";
  // What every terminal figure of kx-base holds besides its work: starting,
  // opening the database (reading its index) and ending.
  std::vector<double> open_and_quit;
  std::string terminal_printed;  // the report of the terminal run
  bool sorted_index_differs = false;  // the command line's sort against the terminal's
  bool fixed_index_differs = false;   // the command line's repair against the dialogue's
  std::string imported_by_dialogue;   // the data file the dialogue's CSV import wrote
  bool csv_import_job_differs = false;
  for (int run = 0; run < runs; ++run) {
    open_and_quit.push_back(bench::TimeOnTerminal(base_run(quit_base)));
    auto cp = [&] { return bench::TimeProcess({.args = {"sh", "-c", cp_command}}); };
    // Import: the database is refilled from the text file.
    figures[0].ours.push_back(bench::TimeProcess(
        {.args = {(bin / "kx-impor").string()}, .input = root / "import.answers", .output = root / "import.out", .folder = root,
         .may_fail = true}));
    fs::remove(sqlite_db);
    figures[0].peers.push_back(bench::TimeProcess(
        {.args = {"sqlite3", sqlite_db.string(), create, ".import --csv " + csv.string() + " t"}}));
    figures[0].cps.push_back(cp());
    restore();

    figures[1].ours.push_back(bench::TimeProcess({.args = {(bin / "kx-fix").string()}, .input = root / "fix.answers",
                                                  .output = root / "fix.out", .folder = root, .may_fail = true}));
    figures[1].peers.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync}}));
    figures[1].cps.push_back(cp());
    const std::string fixed_index = bench::ReadAll(files[1]);
    restore();

    figures[13].ours.push_back(bench::TimeProcess(
        {.args = {(bin / "kx-fix").string(), "-q", "A:BENCH"}, .folder = root, .may_fail = true}));
    figures[13].peers.push_back(figures[1].peers.back());
    figures[13].cps.push_back(cp());
    figures[13].durable_cps.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync_all}}));
    if (bench::ReadAll(files[1]) != fixed_index) fixed_index_differs = true;
    restore();

    figures[2].ours.push_back(bench::TimeOnTerminal(base_run({{"", f7},
                                                              {"SORT FIELD # 1:", "CITY" + enter},
                                                              {"", "A" + enter},
                                                              {"", enter},
                                                              {"", "A" + enter},
                                                              {"F,L,Q:", "q" + enter}})));
    figures[2].peers.push_back(bench::TimeProcess(
        {.args = {"sort", "-t", "\t", "-k1,1", "-o", (root / "sorted.txt").string(), (root / "keys.txt").string()},
         .c_locale = true}));
    figures[2].cps.push_back(cp());
    const std::string sorted_index = bench::ReadAll(files[1]);
    restore();

    figures[11].ours.push_back(bench::TimeProcess(
        {.args = {(bin / "kx-sort").string(), "-q", "A:BENCH", "--key", "CITY"}, .folder = root, .may_fail = true}));
    figures[11].peers.push_back(figures[2].peers.back());
    figures[11].cps.push_back(cp());
    figures[11].durable_cps.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync_all}}));
    if (bench::ReadAll(files[1]) != sorted_index) sorted_index_differs = true;
    restore();

    fs::remove(root / "B" / "BENCH.WS");
    figures[3].ours.push_back(bench::TimeOnTerminal(base_run({{"", f8},
                                                              {"4. Export a database", "4" + enter},
                                                              {"Which drive has input Database:", "a" + enter},
                                                              {"Name of Database:", "bench" + enter},
                                                              {"(M,V,D,T,C):", "m" + enter},
                                                              {"Which drive for output file:", "b" + enter},
                                                              {"Press (ENTER):", enter},
                                                              {"is created.", enter},
                                                              quit_base[0]})));
    figures[3].peers.push_back(bench::TimeProcess(
        {.args = {"sqlite3", "-csv", sqlite_db.string(), ".output " + (root / "out.csv").string(), "SELECT * FROM t;"}}));
    figures[3].cps.push_back(cp());

    figures[4].ours.push_back(bench::TimeOnTerminal(base_run(
        {{"", "FIN" + enter}, {"", "NAME" + enter}, {"", find + enter}, {"RECORD #", ""}, {"", "\x1b"}, quit_base[0]})));
    figures[4].peers.push_back(
        bench::TimeProcess({.args = {"grep", "-c", find, data_file}, .output = "/dev/null", .c_locale = true, .may_fail = true}));
    figures[4].cps.push_back(cp());

    fs::remove(root / "B" / "COPY.HDR");
    fs::remove(root / "B" / "COPY.INX");
    fs::remove(root / "B" / "COPY.DTA");
    figures[5].ours.push_back(bench::TimeOnTerminal({{(bin / "kx-util").string()},
                                                     root,
                                                     {{"", "1" + enter},
                                                      {"", "A" + enter},
                                                      {"", "BENCH" + enter},
                                                      {"", "B" + enter},
                                                      {"", "COPY" + enter},
                                                      {"", enter},
                                                      {"", "7" + enter},
                                                      {"", "Y" + enter}},
                                                     ""}));
    figures[5].peers.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync}}));
    figures[5].cps.push_back(cp());

    for (const char* ext : {".HDR", ".INX", ".DTA", ".KEY"}) fs::remove(root / "B" / (std::string("JOB") + ext));
    figures[12].ours.push_back(bench::TimeProcess(
        {.args = {(bin / "kx-util").string(), "-q", "copy", "A:BENCH", "B:JOB"}, .folder = root, .may_fail = true}));
    figures[12].peers.push_back(figures[5].peers.back());
    figures[12].cps.push_back(cp());
    figures[12].durable_cps.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync_all}}));

    fs::remove(root / "LPT1.PRN");
    figures[6].ours.push_back(bench::TimeOnTerminal(base_run({{"", "\x1b[17~"},
                                                              {"Which format, or Press [ENTER]:", "bench" + enter},
                                                              {"(P,S,D):", "p" + enter},
                                                              {"alignment pattern?", "n" + enter},
                                                              {"no subtotals:", enter},
                                                              {"(A or S):", "a" + enter},
                                                              {"Enter L,S,F, or Q:", "q" + enter}})));
    figures[6].peers.push_back(bench::TimeProcess({.args = {"awk", awk_program, data_file},
                                                   .output = root / "awk.out",
                                                   .c_locale = true}));
    figures[6].cps.push_back(cp());
    terminal_printed = bench::ReadAll(root / "LPT1.PRN");

    // The same report as a job from the command line, to the printer and
    // to a list file (written whole and made durable).
    const std::vector<std::string> report_job = {(bin / "kx-print").string(), "A:BENCH", "--format", "BENCH",
                                                 "--quiet"};
    auto job_to = [&](const std::string& where) {
      std::vector<std::string> args = report_job;
      args.insert(args.end(), {"--output", where});
      return bench::TimeProcess({.args = args, .folder = root});
    };
    fs::remove(root / "LPT1.PRN");
    figures[7].ours.push_back(job_to("printer"));
    figures[7].peers.push_back(bench::TimeProcess({.args = {"awk", awk_program, data_file},
                                                   .output = root / "awk.out",
                                                   .c_locale = true}));
    figures[7].cps.push_back(cp());
    figures[7].durable_cps.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync_all}}));
    fs::remove(root / "B" / "SALES.LST");
    figures[8].ours.push_back(job_to("B:SALES"));
    figures[8].peers.push_back(bench::TimeProcess({.args = {"awk", awk_program, data_file},
                                                   .output = root / "awk.out",
                                                   .c_locale = true}));
    figures[8].cps.push_back(cp());
    figures[8].durable_cps.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync_all}}));

    // CSV in: the database refilled from the CSV file; the shell makes a
    // table from the same file's heading row.
    figures[9].ours.push_back(bench::TimeProcess({.args = {(bin / "kx-impor").string()},
                                                  .input = root / "csv_import.answers",
                                                  .output = root / "csv_import.out",
                                                  .folder = root,
                                                  .may_fail = true}));
    fs::remove(sqlite_csv_db);
    figures[9].peers.push_back(
        bench::TimeProcess({.args = {"sqlite3", sqlite_csv_db.string(), ".import --csv " + headed_csv.string() + " t"}}));
    figures[9].cps.push_back(cp());
    imported_by_dialogue = bench::ReadAll(files[2]);
    restore();

    // CSV out, with the heading row on both sides.
    fs::remove(root / "B" / "BENCH.CSV");
    figures[10].ours.push_back(bench::TimeOnTerminal(base_run({{"", f8},
                                                              {"4. Export a database", "4" + enter},
                                                              {"Which drive has input Database:", "a" + enter},
                                                              {"Name of Database:", "bench" + enter},
                                                              {"(M,V,D,T,C):", "c" + enter},
                                                              {"Which drive for output file:", "b" + enter},
                                                              {"Press (ENTER):", enter},
                                                              {"is created.", enter},
                                                              quit_base[0]})));
    figures[10].peers.push_back(bench::TimeProcess({.args = {"sqlite3", sqlite_csv_db.string(), ".headers on",
                                                            ".mode csv", ".output " + (root / "out-headed.csv").string(),
                                                            "SELECT * FROM t;"}}));
    figures[10].cps.push_back(cp());

    // The exports as jobs from the command line, each to its file on drive
    // B, beside the shell's CSV export of the same records.
    for (size_t f = 0; f < 5; ++f) {
      Figure& figure = figures[kFirstExportJob + f];
      fs::remove(root / "B" / (std::string("BENCH.") + kExportExtensions[f]));
      figure.ours.push_back(bench::TimeProcess({.args = {(bin / "kx-expor").string(), "-q", "A:BENCH", "--format",
                                                         kExportFormats[f], "--output", "B:"},
                                                .folder = root,
                                                .may_fail = true}));
      figure.peers.push_back(f == 4 ? figures[10].peers.back() : figures[3].peers.back());
      figure.cps.push_back(cp());
      figure.durable_cps.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync_all}}));
    }

    // CSV in as a job: the records in place of those there.
    figures[19].ours.push_back(bench::TimeProcess({.args = {(bin / "kx-impor").string(), "-q", "B:IN.CSV", "A:BENCH",
                                                            "--format", "csv", "--replace"},
                                                   .folder = root,
                                                   .may_fail = true}));
    figures[19].peers.push_back(figures[9].peers.back());
    figures[19].cps.push_back(cp());
    figures[19].durable_cps.push_back(bench::TimeProcess({.args = {"sh", "-c", cp_sync_all}}));
    if (bench::ReadAll(files[2]) != imported_by_dialogue) csv_import_job_differs = true;
    restore();
  }

  int failures = 0;
  for (double t : open_and_quit) failures += t < 0;
  for (const Figure& f : figures) {
    for (double t : f.ours) failures += t < 0;
    for (double t : f.peers) failures += t < 0;
  }
  if (bench::ReadAll(root / "import.out").find("Records imported: " + std::to_string(kRecords)) == std::string::npos) {
    std::fprintf(stderr, "the import did not take every record:\n%s\n", bench::ReadAll(root / "import.out").c_str());
    ++failures;
  }
  if (bench::ReadAll(root / "csv_import.out").find("Records imported: " + std::to_string(kRecords)) ==
      std::string::npos) {
    std::fprintf(stderr, "the CSV import did not take every record:\n%s\n",
                 bench::ReadAll(root / "csv_import.out").c_str());
    ++failures;
  }
  // Written by the terminal run, then again by the command line's.
  if (bench::ReadAll(root / "B" / "BENCH.CSV") != bench::ReadAll(headed_csv)) {
    std::fprintf(stderr, "the CSV export differs from the CSV of the records\n");
    ++failures;
  }
  if (bench::ReadAll(root / "fix.out").find(std::to_string(kRecords)) == std::string::npos) {
    std::fprintf(stderr, "the repair did not report every record:\n%s\n", bench::ReadAll(root / "fix.out").c_str());
    ++failures;
  }
  if (bench::ReadAll(root / "B" / "COPY.DTA") != bench::ReadAll(files[2])) {
    std::fprintf(stderr, "the copy differs from its source\n");
    ++failures;
  }
  if (sorted_index_differs) {
    std::fprintf(stderr, "the sort from the command line wrote another index than the terminal's\n");
    ++failures;
  }
  if (fixed_index_differs) {
    std::fprintf(stderr, "the repair from the command line wrote another index than the dialogue's\n");
    ++failures;
  }
  if (csv_import_job_differs) {
    std::fprintf(stderr, "the CSV import from the command line wrote another data file than the dialogue's\n");
    ++failures;
  }
  if (bench::ReadAll(root / "B" / "BENCH.TXT") != ExportFile(ExportFormat::kText, layout, stored, 0)) {
    std::fprintf(stderr, "the text export from the command line differs from the records\n");
    ++failures;
  }
  if (bench::ReadAll(root / "B" / "JOB.DTA") != bench::ReadAll(files[2]) ||
      bench::ReadAll(root / "B" / "JOB.INX") != bench::ReadAll(files[1])) {
    std::fprintf(stderr, "the copy from the command line differs from its source\n");
    ++failures;
  }
  if (bench::Count(bench::ReadAll(root / "B" / "BENCH.WS"), "\r\n") != static_cast<size_t>(kRecords)) {
    std::fprintf(stderr, "the export does not hold every record\n");
    ++failures;
  }
  if (terminal_printed.find(db.records.back()[0].substr(0, 20)) == std::string::npos) {
    std::fprintf(stderr, "the report does not show the last record\n");
    ++failures;
  }
  // The job's printout and list file hold the terminal run's report (the
  // time of day in the page headings aside).
  const std::string job_printed = bench::ReadAll(root / "LPT1.PRN");
  const std::string job_listed = bench::ReadAll(root / "B" / "SALES.LST");
  if (job_printed.size() != terminal_printed.size() || job_listed.size() + 1 != job_printed.size() ||
      job_listed.find(db.records.back()[0].substr(0, 20)) == std::string::npos) {
    std::fprintf(stderr, "the report of the job differs from the terminal run's\n");
    ++failures;
  }
  std::printf("%s, %s in all: median of %d runs, every time a whole process\n", db.what,
              std::to_string(fs::file_size(files[2])).c_str(), runs);
  for (const Figure& f : figures) Print(f, runs);
  std::printf("  of which kx-base starting, opening the database and ending: %.1f ms\n", Median(open_and_quit));
  if (failures == 0) fs::remove_all(root);
  return failures;
}

}  // namespace
}  // namespace kx

int main(int argc, char** argv) {
  using namespace kx;
  const int runs = bench::RunsFromArguments(argc, argv, 3);
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  int failures = 0;
  for (const Database& db : {MailingDatabase(), LargestDatabase()}) failures += RunSize(db, bin, runs);
  return failures == 0 ? 0 : 1;
}
