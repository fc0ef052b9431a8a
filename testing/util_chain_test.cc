// The road from the main program's utilities menu through the utilities
// program and back: the main program then loads what the utilities left.
#include <gtest/gtest.h>

#include "base/kx_base.h"
#include "testing/headless_machine.h"
#include "util/kx_util.h"
#include "util/util_test_fixture.h"

namespace kx {
namespace {

RunResult RunRoad(HeadlessMachine& m, std::string_view script) {
  return m.RunChain({{"KX-BASE", RunKxBase}, {"KX-UTIL", RunKxUtil}}, "KX-BASE", script);
}

TEST(UtilRoad, MainProgramFollowsWhatTheUtilitiesDid) {
  struct Case {
    const char* what;
    const char* script;
    const char* row1;
    const char* row25;
  };
  const Case cases[] = {
      {"rename of the open database", "{F8}2{ENTER}A{ENTER}CLIENTS{ENTER}NEWNAME{ENTER}{ENTER}6{ENTER}",
       "A:NEWNAME: 4 Records", "Your Command:"},
      {"delete of the open database", "{F8}3{ENTER}A{ENTER}CLIENTS{ENTER}{ENTER}6{ENTER}", "",
       "Which drive (A-H) for the Database:"},
      {"merge into the open database",
       "{F8}5{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}MORE{ENTER}{ENTER}6{ENTER}", "A:CLIENTS: 7 Records",
       "Your Command:"},
      {"copy, then back", "{F8}1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}BACKUP{ENTER}{ENTER}6{ENTER}",
       "A:CLIENTS: 4 Records", "Your Command:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteDatabase(m, "A:CLIENTS", MakeDatabase(kTwoFields, 4, "CLI"));
    WriteDatabase(m, "B:MORE", MakeDatabase(kTwoFields, 3, "MOR"));
    RunResult r = RunRoad(m, std::string("A{ENTER}CLIENTS{ENTER}") + c.script);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.last_program, "KX-BASE");
    EXPECT_EQ(m.console.RowText(1), c.row1) << m.console.Dump();
    EXPECT_EQ(m.console.RowText(25), c.row25);
  }
}

// A code typed in the utilities for another protected database does not
// travel back: the main program reloads its own database with its own code.
TEST(UtilRoad, AccessCodeOfTheOpenDatabaseComesBack) {
  HeadlessMachine m;
  WriteDatabase(m, "A:PAY!", MakeDatabase(kTwoFields, 2, "PAY", "secret"));
  const DatabaseBytes other = MakeDatabase(kTwoFields, 5, "OTH", "other");
  WriteDatabase(m, "B:OTHER!", other);
  RunResult r = RunRoad(m,
                        "A{ENTER}PAY!{ENTER}secret{ENTER}"
                        "{F8}1{ENTER}B{ENTER}OTHER!{ENTER}B{ENTER}COPY!{ENTER}other{ENTER}{ENTER}6{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(1), "A:PAY!: 2 Records") << m.console.Dump();
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
  EXPECT_EQ(m.context.access_code, "secret");
  EXPECT_TRUE(ReadDatabase(m, "B:COPY!") == other);
}

}  // namespace
}  // namespace kx
