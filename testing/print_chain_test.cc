// The report program between the main program and back: LIS hands over, a
// format is defined and listed, and F hands back to the main program, which
// loads the database again without a question.
#include <gtest/gtest.h>

#include <string>

#include "base/kx_base.h"
#include "print/kx_print.h"
#include "sort/kx_sort.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

class PrintChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSampleDatabase(m, "A:CLIENTS", {{"NAME", 12}, {"CITY", 10}, {"ZIP", 5}},
                        {{"SMITH", "BOSTON", "02134"}, {"JONES", "AUSTIN", "73301"}});
    // Handed back to the main program: it loads A:CLIENTS at once.
    m.context.database = "A:CLIENTS";
    m.context.record_length = -1;
  }
  RunResult Chain(std::string_view script) {
    return m.RunChain({{"KX-BASE", RunKxBase}, {"KX-PRINT", RunKxPrint}}, "KX-BASE", script);
  }

  HeadlessMachine m;
};

constexpr char kDefineAndList[] =
    "LIS{ENTER}NA{ENTER}CI{ENTER}{ENTER}CLIENT LIST{ENTER}Y{ENTER}names{ENTER}S{ENTER}{ENTER}A{ENTER}";

TEST_F(PrintChainTest, ListAndBackToTheMainProgram) {
  RunResult r = Chain(kDefineAndList);
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.last_program, "KX-PRINT");
  EXPECT_EQ(m.console.RowText(21), "NAME         CITY");
  EXPECT_EQ(m.console.RowText(23), "SMITH        BOSTON");
  EXPECT_EQ(m.console.RowText(24), "JONES        AUSTIN");
  EXPECT_EQ(m.ReadFile("A:NAMES.RPT"), ":CLIENT LIST\r\n 1\r\n 2\r\n");

  SetUp();
  r = Chain(std::string(kDefineAndList) + "{WAIT}{ENTER}F{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.last_program, "KX-BASE");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 2 Records");
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
  EXPECT_EQ(m.context.record_length, 27);
  EXPECT_EQ(m.context.record_count, 2);
}

TEST_F(PrintChainTest, EscapeAtTheFirstQuestionGoesBack) {
  RunResult r = Chain("{F6}{ESC}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.last_program, "KX-BASE");
  EXPECT_EQ(m.console.RowText(25), "Your Command:");
  EXPECT_EQ(m.console.RowText(1), "A:CLIENTS: 2 Records");
}

TEST_F(PrintChainTest, ReachedFromTheSortProgram) {
  // The sort hands over with the hand-over mark: a negative record length.
  RunResult r = m.RunChain({{"KX-BASE", RunKxBase}, {"KX-PRINT", RunKxPrint}, {"KX-SORT", RunKxSort}}, "KX-BASE",
                           "SOR{ENTER}{ESC}L{ENTER}NA{ENTER}");
  ASSERT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.last_program, "KX-PRINT");
  EXPECT_EQ(m.console.RowText(3), "NAME         " + std::string(1, '\x11') + " 1");
  EXPECT_EQ(m.console.RowText(24), "Column= 13. Field to List, or action:");
}

}  // namespace
}  // namespace kx
