// A clone on its road: made by the report program, sorted by the sort
// program, then opened by the main program, which shows its records.
#include <gtest/gtest.h>

#include <string>

#include "base/kx_base.h"
#include "print/kx_print.h"
#include "sort/kx_sort.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

TEST(CloneChain, ClonedSortedAndShownByTheMainProgram) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:CLIENTS", {{"NAME", 12}, {"CITY", 10}, {"ZIP", 5}},
                      {{"SMITH", "BOSTON", "02134"}, {"JONES", "AUSTIN", "73301"}, {"ADAMS", "DALLAS", "75201"}});
  m.WriteFile("A:CITIES.RPT", ":CITIES\r\n 2\r\n 1\r\n");
  m.context.database = "A:CLIENTS";
  m.context.record_length = -1;
  const std::string script =
      // LIS, format CITIES, a clone B:TOWNS with CITY cut to 6.
      "LIS{ENTER}CITIES{ENTER}D{ENTER}C{ENTER}Y{ENTER}CI{ENTER}6{ENTER}{ENTER}B{ENTER}TOWNS{ENTER}A{ENTER}"
      // Back to the main program, change to B:TOWNS, sort it on NAME.
      "{WAIT}F{ENTER}END{ENTER}C{ENTER}B{ENTER}TOWNS{ENTER}SOR{ENTER}NAME{ENTER}A{ENTER}{ENTER}B{ENTER}F{ENTER}"
      // The first record in the new order.
      "DIS{ENTER}#1{ENTER}";
  const RunResult r =
      m.RunChain({{"KX-BASE", RunKxBase}, {"KX-PRINT", RunKxPrint}, {"KX-SORT", RunKxSort}}, "KX-BASE", script);
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.last_program, "KX-BASE") << m.console.Dump();
  EXPECT_EQ(m.context.database, "B:TOWNS");
  EXPECT_EQ(m.context.record_count, 3);
  // Record 1 in NAME order, in the clone's fields: CITY cut to 6, then NAME.
  EXPECT_EQ(m.console.RowText(1).substr(0, 10), "RECORD # 1") << m.console.Dump();
  EXPECT_EQ(m.console.RowText(3), "CITY         DALLAS");
  EXPECT_EQ(m.console.RowText(4), "NAME         ADAMS");
  EXPECT_EQ(m.ReadFile("B:TOWNS.HDR"), "CITY\r\n 6\r\nNAME\r\n 12\r\n");
  // Every entry of the new index: the first two characters of each field
  // and the data record number.
  EXPECT_EQ(m.ReadFile("B:TOWNS.INX").substr(0, 24), "DAAD0003AUJO0002BOSM0001");
}

}  // namespace
}  // namespace kx
