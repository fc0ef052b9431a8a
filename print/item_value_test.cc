/*
 * Checks the value helpers first on their own, against sums worked out by hand, and then through
 * the three writers that use them. Each test starts from an empty ReportTotals and hands it to
 * every call, so the sums build up in call order. The slots of the totals count from 1, while the
 * field argument of FieldItemValue counts from 0.
 */
#include "print/item_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/clone_writer.h"
#include "print/label_writer.h"

namespace kx {
namespace {

const std::vector<FieldDef> kFields = {{"CITY", 10}, {"AMOUNT#", 8}, {"QTY#", 4}};

// One value shorter than its field (as a record handed on may hold it), one
// number with blanks before and after it.
const std::vector<std::string> kRecord = {"BOSTON", "12.5    ", " 3  "};

TEST(ItemValue, FieldsAreFittedAndNumbersRightAlignedAndSummed) {
  ReportTotals totals;
  EXPECT_EQ(FieldItemValue(kFields, 0, kRecord[0], totals), "BOSTON    ");
  EXPECT_EQ(FieldItemValue(kFields, 1, kRecord[1], totals), "    12.5");
  // The number is cut before it is added: ten digits go in, the eight that fit the field are
  // summed, which gives the 12345678 in the totals below.
  EXPECT_EQ(FieldItemValue(kFields, 1, "1234567890", totals), "12345678") << "cut to the field's length";
  EXPECT_DOUBLE_EQ(totals.field_total[1], 0) << "a text field adds nothing";
  EXPECT_DOUBLE_EQ(totals.field_total[2], 12.5 + 12345678);
  EXPECT_DOUBLE_EQ(totals.field_subtotal[2], 12.5 + 12345678);
}

TEST(ItemValue, ComputedColumnsAreSummedAndOneWithoutExpressionAddsNothing) {
  ReportTotals totals;
  const ReportFormat f = [] {
    ReportFormat format;
    for (const char* line : {"(AMOUNT#*QTY#)TOTAL:10.2", "(AMOUNT#*2"}) format.items.push_back(ParseItemLine(line));
    MeasureFormat(format, kFields);
    return format;
  }();
  // 12.5 * 3 = 37.5, written with two decimals in ten places. The last place stays blank, which
  // keeps the column apart from the next one.
  EXPECT_EQ(ComputedItemValue(f.items[0], kFields, kRecord, totals), std::optional<std::string>("    37.50 "));
  EXPECT_EQ(ComputedItemValue(f.items[1], kFields, kRecord, totals), std::nullopt);
  EXPECT_DOUBLE_EQ(totals.computed_total[1], 37.5);
  EXPECT_DOUBLE_EQ(totals.computed_subtotal[1], 37.5);
  // The second item lacks its closing parenthesis and so has no expression; its slot stays at 0.
  EXPECT_DOUBLE_EQ(totals.computed_total[2], 0);
}

// A report, a label and a clone of the same record keep the same sums.
TEST(ItemValue, ReportLabelAndCloneSumAlike) {
  ReportFormat f;
  for (const char* line : {" 1", " 2", " 3", "-998", "(AMOUNT#*QTY#)TOTAL:10.2"})
    f.items.push_back(ParseItemLine(line));
  MeasureFormat(f, kFields);
  ReportTotals report, label, clone;
  LinesSink out;
  WriteDetail(f, kFields, kRecord, 4, report, out);
  WriteLabel(f, kFields, kRecord, 4, label, out);
  // The clone's lengths equal those of the source fields, so no value is cut differently and the
  // sums can be compared exactly.
  CloneRecord(f, kFields, {10, 8, 4}, kRecord, 4, clone);
  for (const ReportTotals* t : {&label, &clone}) {
    EXPECT_EQ(t->field_total, report.field_total);
    EXPECT_EQ(t->field_subtotal, report.field_subtotal);
  }
  // Fixed numbers as well, since three writers that all added nothing would also agree with each
  // other.
  EXPECT_DOUBLE_EQ(report.field_total[2], 12.5);
  EXPECT_DOUBLE_EQ(report.field_total[3], 3);
  EXPECT_EQ(label.computed_total, report.computed_total);
  EXPECT_DOUBLE_EQ(report.computed_total[1], 37.5);
}

}  // namespace
}  // namespace kx
