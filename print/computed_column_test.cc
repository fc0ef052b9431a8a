#include "print/computed_column.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

TEST(ComputedColumn, PartsOfTheItem) {
  struct Case {
    const char* item;
    bool has_expression;
    bool has_name_end;
    const char* expression;
    const char* name;
    int width, format_width, decimals;
  };
  const Case cases[] = {
      {"(PRICE#*QTY#)AMOUNT:10.2", true, true, "PRICE#*QTY#)", "AMOUNT", 10, 10, 2},
      {"(A#*2)X:8.0", true, true, "A#*2)", "X", 8, 8, 0},
      // No ":" within the last six characters: the column is 8 wide.
      {"(A#)LONGNAME", true, false, "A#)", "LONGNAME", 8, 11, 2},
      // A ":" without "." keeps the standard number format.
      {"(A#)N:12", true, true, "A#)", "N", 12, 11, 2},
      // The width looks only at the last six characters; the format at the
      // first ":" after ")".
      {"(A#)N:9.3XYZ:5", true, true, "A#)", "N", 5, 9, 3},
      {"(A#+B#", false, false, "", "", 8, 11, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const ComputedColumn col = ParseComputedColumn(c.item);
    EXPECT_EQ(col.has_expression, c.has_expression);
    EXPECT_EQ(col.has_name_end, c.has_name_end);
    EXPECT_EQ(col.expression, c.expression);
    EXPECT_EQ(col.name, c.name);
    EXPECT_EQ(col.width, c.width);
    EXPECT_EQ(col.format_width, c.format_width);
    EXPECT_EQ(col.decimals, c.decimals);
  }
}

// Fields as a database may name them: "*" and "-" belong to some names.
const std::vector<FieldDef> kFields = {{"PRICE#", 8}, {"COST#", 8}, {"TAX#", 6},  {"QTY#", 4},  {"YR*", 2},
                                       {"A#", 6},     {"B#", 6},    {"Q#", 4},    {"A", 4},     {"B", 4},
                                       {"C", 4},      {"MO*", 2}};

TEST(ComputedColumn, ExpressionsWorkFromLeftToRight) {
  // Field values by position in kFields.
  const std::vector<std::string> values = {"  100   ", "60      ", "5     ", "3   ", "86", "  12.5", "3     ",
                                           "    ",     "10  ",     "4   ",   "1   ", "07"};
  struct Case {
    const char* expression;
    double value;
  };
  const Case cases[] = {
      {"PRICE#-COST#+TAX#)", 100 - 60 + 5},
      {"PRICE#*QTY#+TAX#)", 100 * 3 + 5},
      {"YR*+1900)", 1986},
      {"MO**2)", 14},           // the name MO* is taken whole before the operator
      {"A#-B#*2)", (12.5 - 3) * 2},
      {"A#+B#)", 15.5},
      {"A-B+C)", 10 - 4 + 1},   // A minus B plus C
      {"-5+A#)", 7.5},          // a leading sign stays with its number
      {"2*-3)", -6},
      {"10/Q#)", 10 / kZeroDivisor},  // Q# is blank: 0
      {"A#/0)", 12.5 / kZeroDivisor},
      {"7)", 7},
      {"NOFIELD*2)", 0},        // not a field and no number: 0
      {")", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_DOUBLE_EQ(EvaluateExpression(c.expression, kFields, values), c.value);
  }
}

TEST(ComputedColumn, TheLongestFieldNameIsTheOperand) {
  const std::vector<FieldDef> fields = {{"A", 4}, {"B", 4}, {"C", 4}, {"A-B", 5}};
  const std::vector<std::string> values = {"10  ", "4   ", "1   ", "77   "};
  EXPECT_DOUBLE_EQ(EvaluateExpression("A-B+C)", fields, values), 77 + 1);
  EXPECT_DOUBLE_EQ(EvaluateExpression("A-B)", fields, values), 77);
  EXPECT_DOUBLE_EQ(EvaluateExpression("A-C)", fields, values), 10 - 1);
}

TEST(ComputedColumn, NumberFormat) {
  struct Case {
    double value;
    int format_width, decimals;
    const char* text;
  };
  const Case cases[] = {
      {15.5, 10, 2, "    15.50 "},  // a blank, 5 digit positions, point, 2 decimals, sign
      {-15.5, 10, 2, "    15.50-"},
      {86, 8, 0, "    86. "},
      {0.5, 8, 2, "   0.50 "},
      {0.5, 5, 2, " .50 "},          // no position for the 0
      {2.675, 8, 1, "    2.7 "},
      {-0.001, 8, 2, "   0.00 "},   // rounds to 0: no sign
      {1234.5, 9, 2, " 1234.50 "},
      {12345.5, 9, 2, "*********"},  // too many digits: asterisks of the same width
      {1.0, 3, 2, "***"},            // no room for the point
      {1e300, 11, 2, "***********"},
      {2.5, 4, 0, " 3. "},          // halves round away from zero
      {-2.5, 4, 0, " 3.-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.format_width) + "." + std::to_string(c.decimals));
    EXPECT_EQ(FormatComputedValue(c.value, c.format_width, c.decimals), c.text);
  }
}

}  // namespace
}  // namespace kx
