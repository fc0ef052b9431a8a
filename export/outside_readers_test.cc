// Today's programs read the files we write: the database shell's CSV import
// reads the mail-merge file to the same values. (The spreadsheet's reading
// of our files is checked in testing/spreadsheet_test.cc, in one run.)
//
// This runs an outside program. Where it is missing the test says so and
// skips, except under CI, where a missing program is a failure.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/every_kind_of_value.h"
#include "export/export_formats.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

// Empty when the program is installed; else what to say.
std::string MissingProgram(const std::string& program) {
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0) return "";
  return program + " is not installed (tools/packages.sh installs it)";
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-outside-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(OutsideReaders, CsvImportReadsOurMailMerge) {
  if (std::string missing = MissingProgram("sqlite3"); !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  EveryKindOfValue s;
  WriteBytes(temp.path() / "SAMPLE.WS", ExportFile(ExportFormat::kMailMerge, s.layout, s.Records(), 0));
  WriteBytes(temp.path() / "import.sql",
             "CREATE TABLE t(name, city, amount, code);\n"
             ".import --csv SAMPLE.WS t\n"
             ".mode quote\n"
             "SELECT * FROM t;\n");
  const std::string out =
      RunCommand("cd '" + temp.path().string() + "' && sqlite3 -batch :memory: < import.sql 2>&1");
  // Quote mode writes every text in single quotes, a single quote doubled.
  std::string expected;
  for (size_t r = 0; r < s.values.size(); ++r) {
    for (int f = 1; f <= 4; ++f) {
      expected += f > 1 ? "," : "";
      expected += "'" + s.Text(r, f) + "'";
    }
    expected += "\n";
  }
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace kx
