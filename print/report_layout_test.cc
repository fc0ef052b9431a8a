#include "print/report_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// NAME is shorter than its name, so its heading is cut.
const std::vector<FieldDef> kFields = {{"NAME", 2}, {"CITY", 10}, {"AMOUNT#", 8}, {"QTY#", 4}};

ReportFormat Format(const std::vector<std::string>& lines, const std::string& title = "") {
  ReportFormat f;
  SetTitle(f, title);
  for (const std::string& line : lines) f.items.push_back(ParseItemLine(line));
  MeasureFormat(f, kFields);
  return f;
}

// The lines a format writes: headings and underline, or one record's detail.
std::vector<std::string> Headings(const ReportFormat& f) {
  LinesSink out;
  WriteHeadings(f, kFields, out);
  EXPECT_EQ(out.current, "") << "an unended heading line";
  return out.lines;
}

std::vector<std::string> Detail(const ReportFormat& f, const std::vector<std::string>& values, int position,
                                ReportTotals& totals) {
  LinesSink out;
  WriteDetail(f, kFields, values, position, totals, out);
  out.EndLine();
  return out.lines;
}

const std::vector<std::string> kRecord = {"JO", "BOSTON    ", "12.5    ", "3   "};

TEST(ReportLayout, OneLineReport) {
  const ReportFormat f = Format({"-998", " 1", " 2", " 3", "\"EACH\"", "-2", "(AMOUNT#*QTY#)TOTAL:10.2"});
  EXPECT_EQ(Headings(f), (std::vector<std::string>{
                             "RCD. NA CITY       AMOUNT#          TOTAL      ",
                             "---- -- ---------- --------         ---------- ",
                         }));
  ReportTotals totals;
  EXPECT_EQ(Detail(f, kRecord, 7, totals),
            (std::vector<std::string>{"   7 JO BOSTON         12.5 EACH        37.50  "}));
  EXPECT_DOUBLE_EQ(totals.field_total[3], 12.5);
  EXPECT_DOUBLE_EQ(totals.field_subtotal[3], 12.5);
  EXPECT_DOUBLE_EQ(totals.computed_total[1], 37.5);
  EXPECT_DOUBLE_EQ(totals.field_total[4], 0) << "a field not in the format adds nothing";
}

TEST(ReportLayout, ComputedColumnOfThePartsExample) {
  const std::vector<FieldDef> fields = {{"A#", 6}, {"B#", 4}};
  ReportFormat f;
  f.items.push_back(ParseItemLine("(A#+B#)SUM:10.2"));
  f.items.push_back(ParseItemLine("(A#*2)X:8.0"));
  MeasureFormat(f, fields);
  LinesSink out;
  ReportTotals totals;
  WriteDetail(f, fields, {"  12.5", "3   "}, 1, totals, out);
  EXPECT_EQ(out.current, "    15.50      25.  ");
}

TEST(ReportLayout, NumericFieldsAreRightAlignedAndCountedEachTime) {
  const ReportFormat f = Format({" 3", " 3"});
  ReportTotals totals;
  EXPECT_EQ(Detail(f, kRecord, 1, totals), (std::vector<std::string>{"    12.5     12.5 "}));
  EXPECT_DOUBLE_EQ(totals.field_total[3], 25);
  // Leading blanks stay in front; a blank value reads as 0.
  EXPECT_EQ(RightAligned("  12.5  "), "    12.5");
  EXPECT_EQ(RightAligned("    "), "    ");
}

TEST(ReportLayout, TabsContinueAtTheirColumn) {
  ReportTotals totals;
  // Column 20 from a line of 14 characters: blanks up to column 20.
  EXPECT_EQ(Detail(Format({" 2", " 1", "=20", " 1"}), kRecord, 1, totals),
            (std::vector<std::string>{"BOSTON     JO      JO "}));
  // A line already at the column begins a new one first.
  EXPECT_EQ(Detail(Format({" 2", "=5", " 1"}), kRecord, 1, totals),
            (std::vector<std::string>{"BOSTON     ", "    JO "}));
  // A tab below column 1 writes nothing.
  EXPECT_EQ(Detail(Format({" 1", "=0", " 1"}), kRecord, 1, totals), (std::vector<std::string>{"JO JO "}));
  // A backspace takes a character back for the tab too.
  EXPECT_EQ(Detail(Format({" 1", "-999", "=4", " 1"}), kRecord, 1, totals),
            (std::vector<std::string>{"JO \b JO "}));
}

TEST(ReportLayout, MultiLineHeadings) {
  // Line 2 holds only a text: its heading line is not ended, so line 3's
  // headings follow its blanks.
  const ReportFormat f = Format({" 1", " 2", "0", "\"AT\"", "0", " 3", "0"});
  EXPECT_EQ(Headings(f), (std::vector<std::string>{"NA CITY       ", "   AMOUNT#  ", "-- ---------- "}));
  // 1H: only the first line has headings.
  const ReportFormat first = Format({" 1", " 2", "0", " 3"}, "1H");
  EXPECT_EQ(Headings(first), (std::vector<std::string>{"NA CITY       ", "-- ---------- "}));
  ReportTotals totals;
  EXPECT_EQ(Detail(f, kRecord, 1, totals),
            (std::vector<std::string>{"JO BOSTON     ", "AT ", "    12.5 ", ""}));
}

TEST(ReportLayout, NoDetailWritesTextsAndTabsOnly) {
  const ReportFormat f =
      Format({"-998", " 1", "-3", "\"X\"", "=6", " 3", "(AMOUNT#*2)D:8.2", "0", "-999"}, "0D");
  ASSERT_TRUE(f.options.no_detail);
  LinesSink out;
  ReportTotals totals;
  WriteDetail(f, kFields, kRecord, 1, totals, out);
  EXPECT_EQ(out.lines, std::vector<std::string>{});
  EXPECT_EQ(out.current, "X    ");
  EXPECT_DOUBLE_EQ(totals.field_total[3], 12.5);
  EXPECT_DOUBLE_EQ(totals.computed_total[1], 25);
}

TEST(ReportLayout, ComputedItemWithoutCloseWritesAndCountsNothing) {
  const ReportFormat f = Format({" 1", "(AMOUNT#*2"});
  ReportTotals totals;
  EXPECT_EQ(Detail(f, kRecord, 1, totals), (std::vector<std::string>{"JO "}));
  EXPECT_DOUBLE_EQ(totals.computed_total[1], 0);
}

}  // namespace
}  // namespace kx
