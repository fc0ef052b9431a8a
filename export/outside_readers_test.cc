// Today's programs read the files we write: the spreadsheet reads the DIF
// file to the same values, and the database shell's CSV import reads the
// mail-merge file to the same values.
//
// These run outside programs. Where one is missing the test says so and
// skips, except under CI, where a missing program is a failure.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/numeric_value.h"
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

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Rows of a CSV text: quoted values may hold commas, a doubled quote is one
// quote.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string value;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        value += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        value += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(value);
      value.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(value);
      rows.push_back(row);
      row.clear();
      value.clear();
    } else {
      value += c;
    }
  }
  if (!value.empty() || !row.empty()) {
    row.push_back(value);
    rows.push_back(row);
  }
  return rows;
}

// Values of every kind a database holds: text with a comma, a quote,
// leading blanks, a blank field, text that looks like a number or a formula;
// whole, decimal, negative, small and large numbers, and letters in a
// numeric field.
struct Sample {
  Layout layout = MakeLayout({{"NAME", 12}, {"CITY, STATE", 14}, {"AMOUNT#", 12}, {"CO\"DE", 6}});
  std::vector<std::vector<std::string>> values = {
      {"SMITH", "BOSTON, MA", "  12.50", "007"},
      {"O\"NEIL", "", "0.25", "=1+1"},
      {"  Adams", "say \"hi\"", "-3", "+12"},
      {"Baker", "Austin", "abc", ""},
      {"Zorn", "El Paso", "1234567.89", "-"},
      {"Young", "Re\"\"no", "-0.0125", "\"\"X\""},
  };
  std::vector<std::string> Records() const {
    std::vector<std::string> records;
    for (const auto& v : values) records.push_back(JoinRecord(layout, v));
    return records;
  }
  // What a reader must find in the record rows: texts without trailing
  // blanks; numbers as their value.
  std::string Text(size_t record, int field) const {
    return ExportValue(layout, field, Records()[record]);
  }
};

TEST(OutsideReaders, SpreadsheetReadsOurDif) {
  if (std::string missing = MissingProgram("soffice"); !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  Sample s;
  WriteBytes(temp.path() / "SAMPLE.DIF", ExportFile(ExportFormat::kDif, s.layout, s.Records(), 0));
  // A profile of its own, so no other run of the program is disturbed.
  const std::string command = "cd '" + temp.path().string() +
                              "' && soffice -env:UserInstallation=file://" + temp.path().string() +
                              "/profile --headless --convert-to csv --outdir out SAMPLE.DIF >/dev/null 2>&1";
  std::system(command.c_str());
  const std::filesystem::path csv = temp.path() / "out" / "SAMPLE.csv";
  ASSERT_TRUE(std::filesystem::exists(csv)) << "the spreadsheet wrote no CSV";
  const auto rows = ParseCsv(ReadBytes(csv));
  ASSERT_EQ(rows.size(), 2 + s.values.size()) << ReadBytes(csv);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"NAME", "CITY, STATE", "AMOUNT#", "CO\"DE"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{std::string(12, '='), std::string(14, '='), std::string(12, '='),
                                               std::string(6, '=')}));
  for (size_t r = 0; r < s.values.size(); ++r) {
    SCOPED_TRACE(s.values[r][0]);
    const auto& row = rows[r + 2];
    ASSERT_EQ(row.size(), 4u);
    for (int f : {1, 2, 4}) EXPECT_EQ(row[static_cast<size_t>(f - 1)], s.Text(r, f));
    EXPECT_EQ(NumericValue(row[2]), NumericValue(s.values[r][2])) << row[2];
  }
}

TEST(OutsideReaders, CsvImportReadsOurMailMerge) {
  if (std::string missing = MissingProgram("sqlite3"); !missing.empty()) {
    if (std::getenv("CI") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  Sample s;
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
