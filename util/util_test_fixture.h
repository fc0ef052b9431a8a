// Databases for the utilities' tests, made in memory and written straight to
// their files: every record has the values "<prefix><number>" and a city,
// the index lists the records in physical order, and a database named with
// "!" is scrambled with the code given.
#ifndef KX_UTIL_UTIL_TEST_FIXTURE_H_
#define KX_UTIL_UTIL_TEST_FIXTURE_H_

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/field_layout.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {

struct DatabaseBytes {
  std::string hdr, inx, dta, key;
  bool operator==(const DatabaseBytes&) const = default;
};

// NAME (8) and CITY (6): L = 14, data records of 15 bytes, E = 8.
inline const std::vector<FieldDef> kTwoFields = {{"NAME", 8}, {"CITY", 6}};

inline std::vector<std::string> TestRecord(std::string_view prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%.4s%04d", std::string(prefix).c_str(), i);
  static const char* const kCities[] = {"BOSTON", "AUSTIN", "DALLAS"};
  return {name, kCities[i % 3]};
}

// The files of a database of `count` records, scrambled when `code` is given.
inline DatabaseBytes MakeDatabase(const std::vector<FieldDef>& fields, int count, std::string_view prefix,
                                  std::string_view code = "") {
  std::vector<std::vector<std::string>> records;
  for (int r = 1; r <= count; ++r) {
    records.push_back(TestRecord(prefix, r));
    records.back().resize(fields.size(), "X");
  }
  const SampleFiles files = SampleDatabaseFiles(fields, records, code);
  return DatabaseBytes{files.hdr, files.inx, files.dta, ""};
}

inline void WriteDatabase(const HeadlessMachine& m, std::string_view db, const DatabaseBytes& d) {
  const std::string base(db);
  m.WriteFile(base + ".HDR", d.hdr);
  m.WriteFile(base + ".INX", d.inx);
  m.WriteFile(base + ".DTA", d.dta);
  if (!d.key.empty()) m.WriteFile(base + ".KEY", d.key);
}

// The files of a database as they stand; a missing file reads as empty.
inline DatabaseBytes ReadDatabase(const HeadlessMachine& m, std::string_view db) {
  const std::string base(db);
  auto read = [&](const char* ext) { return m.FileExists(base + ext) ? m.ReadFile(base + ext) : std::string(); };
  return DatabaseBytes{read(".HDR"), read(".INX"), read(".DTA"), read(".KEY")};
}

inline bool AnyFileOf(const HeadlessMachine& m, std::string_view db) {
  const std::string base(db);
  for (const char* ext : {".HDR", ".INX", ".DTA", ".KEY"}) {
    if (m.FileExists(base + ext)) return true;
  }
  return false;
}

// Names of files on the drives that are no file of the system: temporary
// files left behind.
inline std::vector<std::string> StrayFiles(const HeadlessMachine& m) {
  std::vector<std::string> stray;
  for (const auto& drive : std::filesystem::directory_iterator(m.root())) {
    if (!drive.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(drive.path())) {
      if (!ValidFileName(file.path().filename().string())) stray.push_back(file.path().string());
    }
  }
  return stray;
}

// A smart-key file: ten quoted lines.
inline std::string SmartKeys(std::string_view first) {
  std::string keys = "\"" + std::string(first) + "\"\r\n";
  for (int i = 1; i < 10; ++i) keys += "\"\"\r\n";
  return keys;
}

}  // namespace kx

#endif  // KX_UTIL_UTIL_TEST_FIXTURE_H_
