// The spreadsheet program of today (LibreOffice Calc, run headless) and the
// database shell against the files our programs write and read, under a
// UTF-8 locale. Starting the spreadsheet is slow, so every file it reads is
// gathered first and converted to CSV in one run; only the DIF that it
// writes for the import needs a run of its own, as one run converts to one
// format. Then each file is checked:
//   - our DIF of every kind of value reads to the same values;
//   - our UTF-8 DIF of names with accents reads to the same names, and the
//     CSV the spreadsheet saves from it imports into the bytes typing the
//     names stores;
//   - records typed into the main program are exported as CSV; the
//     spreadsheet opens that file with the options the README gives and
//     shows the heading and every value; the CSV it saves, and the same with
//     a byte-order mark, import into exactly the bytes the typing stored; the
//     README's sqlite3 line makes a table whose columns are the field names
//     and whose rows are the records;
//   - a DIF the spreadsheet writes (lines ended by LF alone, a quote inside a
//     text doubled, the sheet's name in its header, no line end after EOD)
//     imports.
//
// Where a program is missing the test says so and skips, except under CI,
// where a missing program is a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/kx_base.h"
#include "common/database/header_file.h"
#include "common/database/numeric_value.h"
#include "common/database/record_file.h"
#include "export/every_kind_of_value.h"
#include "export/export_formats.h"
#include "export/kx_expor.h"
#include "import/kx_impor.h"
#include "platform/terminal/key_decoder.h"
#include "platform/text/text_charset.h"
#include "testing/headless_machine.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

using Row = std::vector<std::string>;

// The locale of the outside programs: C.UTF-8 is there on every glibc.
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

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The README's line that holds `text`, without the blanks before it.
std::string ReadmeLine(const std::string& text) {
  std::istringstream readme(ReadBytes(std::filesystem::path(KX_SOURCE_DIR) / "README.md"));
  for (std::string line; std::getline(readme, line);) {
    if (line.find(text) != std::string::npos) return line.substr(line.find_first_not_of(' '));
  }
  return "";
}

// Rows of a CSV text with the given delimiter: quoted values may hold the
// delimiter, a doubled quote is one quote.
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

// What the main program stores for a text typed on a UTF-8 terminal.
std::string Typed(const std::string& utf8) {
  KeyDecoder decoder;
  std::string stored;
  for (unsigned char b : utf8) {
    for (int code : decoder.Feed(b)) stored.push_back(static_cast<char>(code));
  }
  return stored;
}

// Names with accents, as typed on a UTF-8 terminal.
const char* const kNames[] = {"Jos\u00e9 N\u00fa\u00f1ez", "Zo\u00eb M\u00fcller", "\u00c5ke Str\u00f6m"};

// The records typed into the main program: the values as typed on a UTF-8
// terminal, and as the main program stores them (code page 437): accents, a
// comma, quotes, a semicolon, leading blanks, a blank number.
const std::vector<FieldDef> kClientFields = {{"NAME", 14}, {"CITY", 12}, {"AMOUNT#", 8}, {"NOTE", 10}};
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

TEST(Spreadsheet, ReadsAndWritesOurFilesInOneRun) {
  REQUIRE_PROGRAM("soffice");
  REQUIRE_PROGRAM("sqlite3");

  // Every file the spreadsheet reads, gathered in one folder.
  HeadlessMachine work_machine;
  const std::filesystem::path work = work_machine.root() / "calc";
  std::filesystem::create_directories(work / "out");

  // Our DIF of every kind of value.
  const EveryKindOfValue kinds;
  WriteBytes(work / "SAMPLE.DIF", ExportFile(ExportFormat::kDif, kinds.layout, kinds.Records(), 0));

  // Our UTF-8 DIF of names with accents.
  const Layout names_layout = MakeLayout({{"NAME", 12}, {"CITY", 6}});
  {
    std::vector<std::string> records;
    for (const char* name : kNames) records.push_back(JoinRecord(names_layout, {Typed(name), "Bern"}));
    WriteBytes(work / "NAMES.DIF",
               EncodeText(ExportFile(ExportFormat::kDif, names_layout, records, 0), TextCharset::kUtf8));
  }

  // Records typed into the main program, field by field, exported as CSV.
  HeadlessMachine m;
  m.platform.text_charset = TextCharset::kUtf8;
  const Layout client_layout = MakeLayout(kClientFields);
  for (const char* db : {"A:CLIENTS", "A:BACK", "A:BOM"}) {
    m.WriteFile(std::string(db) + ".HDR", FormatHeader(kClientFields, ScrambleKey{}));
    m.WriteFile(std::string(db) + ".INX", std::string(255, '\\'));
  }
  std::string keys = "a{ENTER}clients{ENTER}ADD{ENTER}";
  for (const Row& r : kStored) {
    for (const std::string& v : r) keys += v + "{ENTER}";
    keys += "Y{ENTER}";
  }
  keys += "{ENTER}END{ENTER}Q{ENTER}";
  m.Run(RunKxBase, keys);
  std::string typed;
  for (const Row& r : kStored) typed += JoinRecord(client_layout, r);
  ASSERT_EQ(m.ReadFile("A:CLIENTS.DTA").substr(0, typed.size()), typed) << m.console.Dump();
  m.Run(RunKxExpor, "A{ENTER}CLIENTS{ENTER}C{ENTER}A{ENTER}{ENTER}{ENTER}");
  ASSERT_FALSE(m.ReadFile("A:CLIENTS.CSV").empty()) << m.console.Dump();
  std::filesystem::copy_file(m.DrivePath('A') / "CLIENTS.CSV", work / "OURS.CSV");

  // A CSV file for the spreadsheet to save as DIF.
  WriteBytes(work / "CALC.CSV",
             "NAME,CITY,AMOUNT\n"
             "SMITH,\"BOSTON, MA\",12.5\n"
             "\"O\"\"NEIL\",,-3\n"
             "JONES,AUSTIN,0.25\n");

  // One run to CSV, with the README's import options (a CSV file is read by
  // them; a DIF file is read as DIF), saved delimited by semicolons, every
  // text quoted. A profile of its own, so no other run of the program is
  // disturbed; the DIF run uses the same one.
  const std::string readme_calc = ReadmeLine("soffice --calc");
  const size_t infilter_at = readme_calc.find("--infilter=");
  ASSERT_NE(infilter_at, std::string::npos) << "no LibreOffice line in the README";
  const std::string infilter = readme_calc.substr(infilter_at, readme_calc.find(' ', infilter_at) - infilter_at);
  const std::string spreadsheet = "cd '" + work.string() + "' && " + kUtf8Locale +
                                  "timeout 300 soffice -env:UserInstallation=file://" + (work / "profile").string() +
                                  " --headless ";
  std::system((spreadsheet + infilter + " --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true,true'" +
               " --outdir out SAMPLE.DIF NAMES.DIF OURS.CSV >convert.log 2>&1")
                  .c_str());
  const std::string dif_command = spreadsheet + "--convert-to dif --outdir out CALC.CSV >convert-dif.log 2>&1";
  ASSERT_EQ(std::system(dif_command.c_str()), 0) << dif_command;

  {
    SCOPED_TRACE("our DIF of every kind of value");
    const std::string csv = ReadBytes(work / "out" / "SAMPLE.csv");
    ASSERT_FALSE(csv.empty()) << "the spreadsheet wrote no CSV: " << ReadBytes(work / "convert.log");
    const std::vector<Row> rows = ParseCsv(csv, ';');
    ASSERT_EQ(rows.size(), 2 + kinds.values.size()) << csv;
    EXPECT_EQ(rows[0], (Row{"NAME", "CITY, STATE", "AMOUNT#", "CO\"DE"}));
    EXPECT_EQ(rows[1], (Row{std::string(12, '='), std::string(14, '='), std::string(12, '='), std::string(6, '=')}));
    for (size_t r = 0; r < kinds.values.size(); ++r) {
      SCOPED_TRACE(kinds.values[r][0]);
      const Row& row = rows[r + 2];
      ASSERT_EQ(row.size(), 4u);
      for (int f : {1, 2, 4}) EXPECT_EQ(row[static_cast<size_t>(f - 1)], kinds.Text(r, f));
      EXPECT_EQ(NumericValue(row[2]), NumericValue(kinds.values[r][2])) << row[2];
    }
  }

  {
    SCOPED_TRACE("our UTF-8 DIF of names with accents");
    const std::string csv = ReadBytes(work / "out" / "NAMES.csv");
    ASSERT_FALSE(csv.empty()) << "the spreadsheet wrote no CSV: " << ReadBytes(work / "convert.log");
    const std::vector<Row> rows = ParseCsv(csv, ';');
    for (const char* name : kNames) {
      EXPECT_NE(std::find(rows.begin(), rows.end(), Row{name, "Bern"}), rows.end()) << name << "\n" << csv;
    }
    // The spreadsheet's CSV (UTF-8, semicolons) back into a database as CSV:
    // the heading row names the columns; the ruler below it is a record.
    HeadlessMachine names;
    names.WriteFile("A:NAMES.HDR", FormatHeader(names_layout.fields, ScrambleKey{}));
    names.WriteFile("B:NAMES.CSV", csv);
    ASSERT_EQ(names.RunLines(KxImpor, "b\nnames.csv\na\nnames\n4\n"), 0) << names.line_console.transcript();
    std::string expected = JoinRecord(names_layout, {std::string(12, '='), "======"});
    for (const char* name : kNames) expected += JoinRecord(names_layout, {Typed(name), "Bern"});
    expected += "\\";
    EXPECT_EQ(names.ReadFile("A:NAMES.DTA").substr(0, expected.size()), expected);
  }

  {
    SCOPED_TRACE("records typed into the main program, exported as CSV");
    const std::string calc = ReadBytes(work / "out" / "OURS.csv");
    ASSERT_FALSE(calc.empty()) << "the spreadsheet wrote no CSV: " << ReadBytes(work / "convert.log");
    // The spreadsheet shows the heading and every value: texts exactly,
    // numbers as the same numbers, a blank number blank.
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

    // The CSV as the spreadsheet saved it, and with a byte-order mark (which
    // this one does not write, others do), import into the bytes typing
    // stored.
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
        const std::string v = ExportValue(client_layout, f, JoinRecord(client_layout, kStored[r]));
        expected += (f > 1 ? "|" : "") + (f == 3 && kTyped[r][2].empty() ? "" : EncodeText(v, TextCharset::kUtf8));
      }
      expected += "\n";
    }
    EXPECT_EQ(RunCommand(folder + "sqlite3 -batch clients.db 'SELECT * FROM clients;'"), expected);
  }

  {
    SCOPED_TRACE("a DIF the spreadsheet wrote");
    const std::filesystem::path dif = work / "out" / "CALC.dif";
    ASSERT_TRUE(std::filesystem::exists(dif)) << "the spreadsheet wrote no DIF: " << ReadBytes(work / "convert-dif.log");
    HeadlessMachine calc;
    std::filesystem::copy_file(dif, calc.DrivePath('B') / "CALC.DIF");
    // The heading row is a record like any other: its AMOUNT stands in a
    // text field (in a number field it would be no number, and stop the
    // import).
    const std::vector<FieldDef> fields = {{"NAME", 8}, {"CITY", 12}, {"AMOUNT", 6}};
    calc.WriteFile("A:CLIENTS.HDR", FormatHeader(fields, ScrambleKey{}));
    calc.WriteFile("A:CLIENTS.INX", std::string(255, '\\'));
    ASSERT_EQ(calc.RunLines(KxImpor, "b\ncalc.dif\na\nclients\n3\n"), 0);
    EXPECT_EQ(calc.line_console.Lines()[30], "Records imported: 4");
    const std::string expected[] = {
        "NAME    CITY        AMOUNT\r",
        "SMITH   BOSTON, MA   12.5 \r",
        "O\"NEIL              -3    \r",
        "JONES   AUSTIN       .25  \r",
    };
    RecordFile data;
    data.Open(calc.drives, "A:CLIENTS", ".DTA", 27, ScrambleKey{});
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(data.Read(r), expected[r - 1]) << "record " << r;
    EXPECT_EQ(data.Read(5)[0], '\\');
  }
}

}  // namespace
}  // namespace kx
