// The CSV file between our programs and today's, under a UTF-8 locale, in
// one run of each outside program:
//   - records typed into the main program are exported as CSV;
//   - LibreOffice Calc opens that file (with the options the README gives)
//     and shows the heading and every value: we read back the CSV it saves,
//     delimited by semicolons, every text quoted;
//   - that CSV as Calc saved it, and the same with a byte-order mark, import
//     into exactly the bytes the typing stored;
//   - the README's sqlite3 line makes a table whose columns are the field
//     names and whose rows are the records.
//
// Where a program is missing the test says so and skips, except under CI,
// where a missing program is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "common/header_file.h"
#include "common/numeric_value.h"
#include "common/record_file.h"
#include "export/export_formats.h"
#include "export/kx_expor.h"
#include "import/kx_impor.h"
#include "testing/headless_machine.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using Row = std::vector<std::string>;

constexpr char kUtf8Locale[] = "LC_ALL=C.UTF-8 ";

std::string MissingProgram(const std::string& program) {
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0) return "";
  return program + " is not installed (tools/packages.sh installs it)";
}

#define REQUIRE_PROGRAM(program)                                          \
  if (std::string missing = MissingProgram(program); !missing.empty()) { \
    if (std::getenv("CI") != nullptr) FAIL() << missing;                  \
    GTEST_SKIP() << missing;                                              \
  }

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The README's line that holds `text`, without the blanks before it.
std::string ReadmeLine(const std::string& text) {
  std::istringstream readme(ReadBytes(std::filesystem::path(KX_SOURCE_DIR) / "README.md"));
  for (std::string line; std::getline(readme, line);) {
    if (line.find(text) != std::string::npos) return line.substr(line.find_first_not_of(' '));
  }
  return "";
}

// Rows of a CSV text with the given delimiter.
std::vector<Row> ParseCsv(const std::string& text, char delimiter) {
  std::vector<Row> rows;
  Row row;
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
    } else if (c == delimiter) {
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

const std::vector<FieldDef> kFields = {{"NAME", 14}, {"CITY", 12}, {"AMOUNT#", 8}, {"NOTE", 10}};

// The values as typed on a UTF-8 terminal, and as the main program stores
// them (code page 437): accents, a comma, quotes, a semicolon, leading
// blanks, a blank number.
const std::vector<Row> kTyped = {
    {"Jos\u00e9 N\u00fa\u00f1ez", "Boston, MA", "1234.5", "say \"hi\""},
    {"Zo\u00eb M\u00fcller", "Z\u00fcrich", "-3", ""},
    {"  \u00c5ke Str\u00f6m", "Oslo", "", "a;b"},
    {"O\"Neil", "Austin", "0.25", "x"},
};
const std::vector<Row> kStored = {
    {"Jos\x82 N\xA3\xA4" "ez", "Boston, MA", "1234.5", "say \"hi\""},
    {"Zo\x89 M\x81ller", "Z\x81rich", "-3", ""},
    {"  \x8F" "ke Str\x94m", "Oslo", "", "a;b"},
    {"O\"Neil", "Austin", "0.25", "x"},
};

TEST(CsvOutside, SpreadsheetAndDatabaseShellBothWays) {
  REQUIRE_PROGRAM("soffice");
  REQUIRE_PROGRAM("sqlite3");
  HeadlessMachine m;
  m.platform.text_charset = TextCharset::kUtf8;
  const Layout layout = MakeLayout(kFields);
  for (const char* db : {"A:CLIENTS", "A:BACK", "A:BOM"}) {
    m.WriteFile(std::string(db) + ".HDR", FormatHeader(kFields, ScrambleKey{}));
    m.WriteFile(std::string(db) + ".INX", std::string(255, '\\'));
  }

  // Typed into the main program, field by field.
  std::string keys = "a{ENTER}clients{ENTER}ADD{ENTER}";
  for (const Row& r : kStored) {
    for (const std::string& v : r) keys += v + "{ENTER}";
    keys += "Y{ENTER}";
  }
  keys += "{ENTER}END{ENTER}Q{ENTER}";
  m.Run(RunKxBase, keys);
  std::string typed;
  for (const Row& r : kStored) typed += JoinRecord(layout, r);
  ASSERT_EQ(m.ReadFile("A:CLIENTS.DTA").substr(0, typed.size()), typed) << m.console.Dump();

  m.Run(RunKxExpor, "A{ENTER}CLIENTS{ENTER}C{ENTER}A{ENTER}{ENTER}{ENTER}");
  const std::string ours = m.ReadFile("A:CLIENTS.CSV");
  ASSERT_FALSE(ours.empty()) << m.console.Dump();

  // One run of the spreadsheet, with the README's import options.
  const std::string readme_calc = ReadmeLine("soffice --calc");
  const size_t infilter_at = readme_calc.find("--infilter=");
  ASSERT_NE(infilter_at, std::string::npos) << "no LibreOffice line in the README";
  const std::string infilter = readme_calc.substr(infilter_at, readme_calc.find(' ', infilter_at) - infilter_at);
  const std::filesystem::path work = m.root() / "calc";
  std::filesystem::create_directories(work);
  std::filesystem::copy_file(m.DrivePath('A') / "CLIENTS.CSV", work / "OURS.CSV");
  const std::string command = "cd '" + work.string() + "' && " + kUtf8Locale +
                              "timeout 300 soffice -env:UserInstallation=file://" + (work / "profile").string() +
                              " --headless " + infilter +
                              " --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true,true'"
                              " --outdir out OURS.CSV >convert.log 2>&1";
  std::system(command.c_str());
  const std::string calc = ReadBytes(work / "out" / "OURS.csv");
  ASSERT_FALSE(calc.empty()) << "the spreadsheet wrote no CSV: " << ReadBytes(work / "convert.log");

  // Calc shows the heading and every value: texts exactly, numbers as the
  // same numbers, a blank number blank.
  const std::vector<Row> rows = ParseCsv(calc, ';');
  ASSERT_EQ(rows.size(), 1 + kTyped.size()) << calc;
  EXPECT_EQ(rows[0], (Row{"NAME", "CITY", "AMOUNT#", "NOTE"}));
  for (size_t r = 0; r < kTyped.size(); ++r) {
    SCOPED_TRACE(kTyped[r][0]);
    ASSERT_EQ(rows[r + 1].size(), 4u);
    for (size_t f : {0u, 1u, 3u}) EXPECT_EQ(rows[r + 1][f], kTyped[r][f]);
    EXPECT_EQ(rows[r + 1][2].empty(), kTyped[r][2].empty());
    EXPECT_EQ(NumericValue(rows[r + 1][2]), NumericValue(kTyped[r][2])) << rows[r + 1][2];
  }
  // Its text cells quoted, commas and all.
  EXPECT_NE(calc.find("\"Boston, MA\";1234.5;"), std::string::npos) << calc;

  // The CSV as Calc saved it, and with a byte-order mark (which this Calc
  // does not write, others do), import into the bytes typing stored.
  m.WriteFile("B:CALC.CSV", calc);
  m.WriteFile("B:BOM.CSV", "\xEF\xBB\xBF" + calc);
  for (const char* run : {"b\ncalc.csv\na\nback\n4\n", "b\nbom.csv\na\nbom\n4\n"}) {
    SCOPED_TRACE(run);
    ASSERT_EQ(m.RunLines(KxImpor, run), 0) << m.line_console.transcript();
    EXPECT_EQ(m.line_console.Lines()[m.line_console.Lines().size() - 2], "Records imported: 4");
  }
  EXPECT_EQ(m.ReadFile("A:BACK.DTA").substr(0, typed.size() + 1), typed + "\\");
  EXPECT_EQ(m.ReadFile("A:BOM.DTA").substr(0, typed.size() + 1), typed + "\\");

  // The README's sqlite3 line, run in the data folder as written there.
  const std::string readme_sqlite = ReadmeLine(".import --csv A/CLIENTS.CSV");
  ASSERT_FALSE(readme_sqlite.empty()) << "no sqlite3 line in the README";
  const std::string folder = "cd '" + m.root().string() + "' && " + kUtf8Locale;
  RunCommand(folder + readme_sqlite + " 2>&1");
  EXPECT_EQ(RunCommand(folder + "sqlite3 -batch clients.db 'SELECT name FROM pragma_table_info(\"clients\");'"),
            "NAME\nCITY\nAMOUNT#\nNOTE\n");
  std::string expected;
  for (size_t r = 0; r < kTyped.size(); ++r) {
    for (int f = 1; f <= 4; ++f) {
      const std::string v = ExportValue(layout, f, JoinRecord(layout, kStored[r]));
      expected += (f > 1 ? "|" : "") + (f == 3 && kTyped[r][2].empty() ? "" : EncodeText(v, TextCharset::kUtf8));
    }
    expected += "\n";
  }
  EXPECT_EQ(RunCommand(folder + "sqlite3 -batch clients.db 'SELECT * FROM clients;'"), expected);
}

}  // namespace
}  // namespace kx
