// The export program between the main program's utilities menu and the
// main program again.
#include <gtest/gtest.h>

#include "base/kx_base.h"
#include "export/export_test_fixture.h"
#include "export/kx_expor.h"

namespace kx {
namespace {

const std::map<std::string, ProgramFunction> kPrograms = {{"KX-BASE", RunKxBase}, {"KX-EXPOR", RunKxExpor}};

// With a protected database open, exporting another protected one (its own
// code typed) hands back to the main program, which reloads its database
// with its own code and goes on.
TEST(ExportChain, FromTheUtilitiesMenuAndBack) {
  HeadlessMachine m;
  WriteClients(m, "A:PAY!", "Secret1");
  WriteClients(m, "A:OTHER!", "Other9");
  RunResult r = m.RunChain(kPrograms, "KX-BASE",
                           "A{ENTER}PAY!{ENTER}Secret1{ENTER}{F8}4{ENTER}"
                           "A{ENTER}OTHER!{ENTER}Other9{ENTER}M{ENTER}B{ENTER}{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.last_program, "KX-BASE");
  EXPECT_EQ(m.ReadFile("B:OTHER!.WS"), Lines({"\"ADAMS\",.25", "\"BAKER\",0", "\"SMITH\",12.5"}));
  EXPECT_EQ(m.console.RowText(1), "A:PAY!: 4 Records") << m.console.Dump();
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
  EXPECT_EQ(m.context.database, "A:PAY!");
  EXPECT_EQ(m.context.access_code, "Secret1");
}

// Started without a context (as the utilities program starts it), it runs
// in 80 columns, 7 on 0, and the main program then asks for the drive.
TEST(ExportChain, StartedWithoutAContext) {
  HeadlessMachine m;
  WriteClients(m);
  m.console.SetMode(40);
  m.console.set_attr(0x1E);
  RunResult r = m.RunChain(kPrograms, "KX-EXPOR", "A{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.width(), 80);
  EXPECT_EQ(m.console.CellAt(10, 10).attr, 7);
  EXPECT_EQ(m.console.RowText(25), "Name of Database:");

  r = m.RunChain(kPrograms, "KX-EXPOR", "A{ENTER}CLIENTS{ENTER}T{ENTER}B{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.ReadFile("B:CLIENTS.TXT"), Lines({"ADAMS 0.25 ", "BAKER      ", "SMITH 12.50"}));
  EXPECT_EQ(m.last_program, "KX-BASE");
  EXPECT_EQ(m.console.RowText(25), "Which drive (A-H) for the Database:") << m.console.Dump();
  EXPECT_EQ(m.context.database, "");
}

}  // namespace
}  // namespace kx
