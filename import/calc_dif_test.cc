// A DIF file written by a spreadsheet program of today (LibreOffice Calc,
// run headless to turn a CSV file into DIF) read by the import program.
// Calc writes its lines with LF alone, doubles a quote inside a text, puts
// the sheet's name in the file's header and writes no line end after EOD.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/header_file.h"
#include "common/record_file.h"
#include "import/kx_impor.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

bool ToolInstalled(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(CalcDif, ImportsADifThatCalcWrote) {
  if (!ToolInstalled("soffice")) {
    if (std::getenv("CI") != nullptr) FAIL() << "soffice is missing: install libreoffice-calc-nogui";
    GTEST_SKIP() << "soffice is missing (libreoffice-calc-nogui); the check of Calc's DIF did not run";
  }
  HeadlessMachine m;
  const std::filesystem::path work = m.root() / "calc";
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "CALC.CSV", std::ios::binary) << "NAME,CITY,AMOUNT\n"
                                                        "SMITH,\"BOSTON, MA\",12.5\n"
                                                        "\"O\"\"NEIL\",,-3\n"
                                                        "JONES,AUSTIN,0.25\n";
  // A profile of its own, so that no other run of the program interferes.
  const std::string command = "cd '" + work.string() + "' && timeout 300 soffice -env:UserInstallation=file://" +
                              (work / "profile").string() +
                              " --headless --convert-to dif --outdir out CALC.CSV >convert.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::filesystem::path dif = work / "out" / "CALC.dif";
  ASSERT_TRUE(std::filesystem::exists(dif)) << "Calc wrote no DIF";
  std::filesystem::copy_file(dif, m.DrivePath('B') / "CALC.DIF");

  // The heading row is a record like any other: its AMOUNT stands in a text
  // field (in a number field it would be no number, and stop the import).
  const std::vector<FieldDef> fields = {{"NAME", 8}, {"CITY", 12}, {"AMOUNT", 6}};
  m.WriteFile("A:CLIENTS.HDR", FormatHeader(fields, ScrambleKey{}));
  m.WriteFile("A:CLIENTS.INX", std::string(255, '\\'));
  ASSERT_EQ(m.RunLines(KxImpor, "b\ncalc.dif\na\nclients\n3\n"), 0);
  EXPECT_EQ(m.line_console.Lines()[30], "Records imported: 4");

  const std::string expected[] = {
      "NAME    CITY        AMOUNT\r",
      "SMITH   BOSTON, MA   12.5 \r",
      "O\"NEIL              -3    \r",
      "JONES   AUSTIN       .25  \r",
  };
  RecordFile data;
  data.Open(m.drives, "A:CLIENTS", ".DTA", 27, ScrambleKey{});
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(data.Read(r), expected[r - 1]) << "record " << r;
  EXPECT_EQ(data.Read(5)[0], '\\');
}

}  // namespace
}  // namespace kx
