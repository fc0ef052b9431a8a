// Names with accents between our files and today's programs, under a UTF-8
// locale: the database shell imports our mail-merge file, with or without a
// table made first. (The spreadsheet's reading of our UTF-8 DIF is checked in
// testing/spreadsheet_test.cc, in one run.)
//
// Where a program is missing the test says so and skips, except under CI,
// where a missing program is a failure.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/export_formats.h"
#include "platform/terminal/key_decoder.h"
#include "platform/text/text_charset.h"
#include "testing/headless_machine.h"
#include "testing/terminal_session.h"

namespace kx {
namespace {

// The locale of the outside programs: C.UTF-8 is there on every glibc.
constexpr char kUtf8Locale[] = "LC_ALL=C.UTF-8 ";

const char* const kNames[] = {"Jos\u00e9 N\u00fa\u00f1ez", "Zo\u00eb M\u00fcller", "\u00c5ke Str\u00f6m"};

// Empty when the program is installed; else what to say.
std::string MissingProgram(const std::string& program) {
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0) return "";
  return program + " is not installed (tools/packages.sh installs it)";
}

#define REQUIRE_PROGRAM(program)                                              \
  if (std::string missing = MissingProgram(program); !missing.empty()) {     \
    if (std::getenv("CI") != nullptr) FAIL() << missing;                      \
    GTEST_SKIP() << missing;                                                  \
  }

// What the main program stores for a name typed on a UTF-8 terminal.
std::string Typed(const std::string& utf8) {
  KeyDecoder decoder;
  std::string stored;
  for (unsigned char b : utf8) {
    for (int code : decoder.Feed(b)) stored.push_back(static_cast<char>(code));
  }
  return stored;
}

class OutsideCharset : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> records;
    for (const char* name : kNames) records.push_back(JoinRecord(layout_, {Typed(name), "Bern"}));
    mail_merge_ = EncodeText(ExportFile(ExportFormat::kMailMerge, layout_, records, 0), TextCharset::kUtf8);
    work_ = m_.root() / "work";
    std::filesystem::create_directories(work_);
  }
  std::string Shell(const std::string& command) { return RunCommand("cd '" + work_.string() + "' && " + command); }

  Layout layout_ = MakeLayout({{"NAME", 12}, {"CITY", 6}});
  std::string mail_merge_;
  HeadlessMachine m_;
  std::filesystem::path work_;
};

TEST_F(OutsideCharset, DatabaseShellImportsOurMailMerge) {
  REQUIRE_PROGRAM("sqlite3");
  std::ofstream(work_ / "NAMES.WS", std::ios::binary) << mail_merge_;
  // Into a table made first.
  std::ofstream(work_ / "import.sql") << "CREATE TABLE t(name, city);\n"
                                         ".import --csv NAMES.WS t\n"
                                         "SELECT name || '|' || city FROM t;\n";
  const std::string expected = std::string(kNames[0]) + "|Bern\n" + kNames[1] + "|Bern\n" + kNames[2] + "|Bern\n";
  EXPECT_EQ(Shell(std::string(kUtf8Locale) + "sqlite3 -batch :memory: < import.sql 2>&1"), expected);

  // In one step: a heading line given ahead of the file names the columns
  // of the table the shell makes.
  Shell(std::string("(echo 'NAME,CITY'; cat NAMES.WS) | ") + kUtf8Locale +
        "sqlite3 names.db '.import --csv /dev/stdin names' 2>&1");
  EXPECT_EQ(Shell(std::string(kUtf8Locale) + "sqlite3 -batch names.db \"SELECT NAME || '|' || CITY FROM names;\" 2>&1"),
            expected);
}

}  // namespace
}  // namespace kx
