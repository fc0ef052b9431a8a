/*
 * Checks how a report format is read from text, measured, written back and accepted or refused.
 * Each item starts as one stored line that ParseItemLine turns into a FormatItem, while SetTitle
 * splits the title line into option codes and title. From there the tests take separate paths:
 * MeasureFormat for widths and column numbers, FormatFileText and ParseFormatFile for the round
 * trip, FormatProblem for the limits. The expected widths and the valid field numbers both rest on
 * the one field table below, so changing it shifts results in several tests.
 */
#include "print/report_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// A field takes its length plus one blank, so these four count 16, 11, 11 and 9 columns in the
// widths expected below. Four entries also make 4 the highest field number a format may use.
const std::vector<FieldDef> kFields = {{"NAME", 15}, {"CITY", 10}, {"NOTE", 10}, {"PRICE#", 8}};

TEST(ReportFormat, TitleOptionsComeOffTheFrontOfTheTitle) {
  struct Case {
    const char* typed;
    const char* codes;
    const char* title;
    HeadingMode headings;
    bool no_detail, no_totals, pause;
  };
  // Codes are taken two characters at a time while they are recognized, and what is left is the
  // title, even when that is empty. Without an H code the headings stay at kAll.
  const Case cases[] = {
      {"0T0HSALES", "0T0H", "SALES", HeadingMode::kNone, false, true, false},
      {"0hSALES", "", "0hSALES", HeadingMode::kAll, false, false, false},  // codes are case-sensitive
      {"0H1HSALES", "0H1H", "SALES", HeadingMode::kFirstLine, false, false, false},  // the later wins
      {"1H0HSALES", "1H0H", "SALES", HeadingMode::kNone, false, false, false},
      {"0D0C", "0D0C", "", HeadingMode::kAll, true, false, true},
      {"0TX0D", "0T", "X0D", HeadingMode::kAll, false, true, false},  // recognition stops at X
      {"", "", "", HeadingMode::kAll, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ReportFormat f;
    // Options of an earlier title never survive a new one.
    SetTitle(f, "0D0T0C1HOLD");
    // The first call has set no_detail, no_totals, pause and kFirstLine on the same object. A row
    // such as "0hSALES", which expects kAll and three times false, therefore passes only if this
    // call resets them.
    SetTitle(f, c.typed);
    EXPECT_EQ(f.option_codes, c.codes);
    EXPECT_EQ(f.title, c.title);
    EXPECT_EQ(f.options.headings, c.headings);
    EXPECT_EQ(f.options.no_detail, c.no_detail);
    EXPECT_EQ(f.options.no_totals, c.no_totals);
    EXPECT_EQ(f.options.pause_each_page, c.pause);
  }
}

TEST(ReportFormat, StoredLinesAndTheWidthTheyAdd) {
  struct Case {
    const char* line;
    ItemKind kind;
    int number;
    const char* text;
    int width_after_20;  // the line width after the item, from 20
  };
  // Starting from 20 shows which items add and which set the width. Blanks add their count plus
  // one, so -5 gives 20 + 5 + 1 = 26, and an empty text still adds its one blank. A tab replaces
  // the width even when that lowers it, as =5 does, and a line break returns it to 0. Computed
  // columns add their width with no extra blank: 10 gives 30.
  const Case cases[] = {
      {" 3", ItemKind::kField, 3, "", 20 + 10 + 1},
      {"0", ItemKind::kLineBreak, 0, "", 0},
      {"ABC", ItemKind::kLineBreak, 0, "", 0},  // no number: 0
      {"", ItemKind::kLineBreak, 0, "", 0},
      {"-998", ItemKind::kRecordNumber, 0, "", 25},
      {"-999", ItemKind::kBackspace, 0, "", 19},
      {"-5", ItemKind::kBlanks, 5, "", 26},
      {"\"TOTAL\"", ItemKind::kText, 0, "TOTAL", 26},
      {"\"A, \"B\"\"", ItemKind::kText, 0, "A, \"B\"", 27},  // read whole, commas and quotes kept
      {"\"\"", ItemKind::kText, 0, "", 21},
      {"=40", ItemKind::kTab, 40, "", 40},
      {"=5", ItemKind::kTab, 5, "", 5},
      {"(PRICE#*2)DOUBLE:10.2", ItemKind::kComputed, 0, "", 30},
      {"(PRICE#)P", ItemKind::kComputed, 0, "", 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const FormatItem item = ParseItemLine(c.line);
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.number, c.number);
    EXPECT_EQ(item.text, c.text);
    // The line is kept exactly as typed, even where it was read as something else: "ABC" becomes a
    // line break but stays "ABC" here.
    EXPECT_EQ(item.stored, c.line);
    EXPECT_EQ(WidthAfter(item, 20, kFields), c.width_after_20);
  }
}

ReportFormat Items(const std::vector<std::string>& lines) {
  ReportFormat f;
  for (const std::string& line : lines) f.items.push_back(ParseItemLine(line));
  // Measuring comes after the last item is in place, because the report width, label mode and
  // computed column numbers depend on the whole list.
  MeasureFormat(f, kFields);
  return f;
}

TEST(ReportFormat, ReportWidthAndLabelMode) {
  // One field of length 10: width 11.
  ReportFormat one = Items({" 3"});
  EXPECT_EQ(one.report_width, 11);
  EXPECT_FALSE(one.label_mode);
  // A tab sets the width whatever it was.
  EXPECT_EQ(Items({" 1", " 2", "=40", " 3"}).report_width, 51);
  // Multi-line: the widest line, the last one included.
  ReportFormat lines = Items({" 1", "0", " 2", "0", " 1", " 2"});
  // A line break is what turns label mode on. The three lines measure 16, 11 and 16 + 11 = 27, so
  // the widest is the last, which no break follows.
  EXPECT_TRUE(lines.label_mode);
  EXPECT_EQ(lines.widest_line, 27);
  EXPECT_EQ(lines.report_width, 27);
  EXPECT_EQ(Items({" 1", " 2", "0", " 3", "0"}).report_width, 27);
  // Computed columns are numbered in format order.
  ReportFormat computed = Items({"(PRICE#)A:8.2", " 1", "(PRICE#*2)B:8.2"});
  EXPECT_EQ(computed.items[0].computed_index, 1);
  // The field between the two computed items takes no number, so the item at position 2 gets index
  // 2 and not 3.
  EXPECT_EQ(computed.items[2].computed_index, 2);
}

TEST(ReportFormat, FileIsTheTitleLineThenOneLinePerItem) {
  ReportFormat f;
  SetTitle(f, "0T1HMONTHLY SALES");
  // The list holds an item of each kind that WriteDetail handles, so a kind that does not survive
  // writing and reading shows up here.
  for (const char* line : {" 1", " 4", "0", "-998", "-999", "-5", "\"N/A\"", "=40", "(PRICE#*2)X:8.2"}) {
    f.items.push_back(ParseItemLine(line));
  }
  // The format has not been measured at this point: writing the file needs only the title, its
  // codes and the items.
  const std::string bytes = FormatFileText(f);
  EXPECT_EQ(bytes,
            ":0T1HMONTHLY SALES\r\n 1\r\n 4\r\n0\r\n-998\r\n-999\r\n-5\r\n\"N/A\"\r\n=40\r\n(PRICE#*2)X:8.2\r\n");

  const ReportFormat back = ParseFormatFile(bytes);
  EXPECT_EQ(back.title, "MONTHLY SALES");
  EXPECT_EQ(back.option_codes, "0T1H");
  EXPECT_TRUE(back.options.no_totals);
  // The loop indexes both lists by the same i, so a difference in size has to stop the test here.
  ASSERT_EQ(back.items.size(), f.items.size());
  for (size_t i = 0; i < f.items.size(); ++i) {
    EXPECT_EQ(back.items[i].stored, f.items[i].stored);
    EXPECT_EQ(back.items[i].kind, f.items[i].kind);
  }
  EXPECT_EQ(FormatFileText(back), bytes);
}

TEST(ReportFormat, ReadingTakesTheTitleWhereverItStands) {
  // The leading colon marks the title line, not its position. It does not count as an item, which
  // leaves three.
  const ReportFormat f = ParseFormatFile(" 1\r\n 2\r\n:0DLATE TITLE\r\n 3");  // no line end after the last item
  EXPECT_EQ(f.title, "LATE TITLE");
  EXPECT_TRUE(f.options.no_detail);
  ASSERT_EQ(f.items.size(), 3u);
  EXPECT_EQ(f.items[2].number, 3);
  // A later title line replaces an earlier one and its options.
  const ReportFormat twice = ParseFormatFile(":0TFIRST\r\n 1\r\n:SECOND\r\n");
  EXPECT_EQ(twice.title, "SECOND");
  // The 0T of the first title is gone, while the item read between the two titles stays: a new
  // title resets options, not items.
  EXPECT_FALSE(twice.options.no_totals);
  EXPECT_EQ(twice.items.size(), 1u);
  // Lines ended by a line feed alone read the same.
  EXPECT_EQ(ParseFormatFile(":T\n 1\n 2\n").items.size(), 2u);
}

TEST(ReportFormat, FormatsThatCannotBeUsedAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool usable;
  };
  // Field 1 is valid by itself, so in these lists only the number of items can cause a refusal.
  const std::vector<std::string> ninety_nine(99, " 1");
  std::vector<std::string> hundred = ninety_nine;
  hundred.push_back(" 1");
  // Twenty-two items are far below the limit of 99, so the longer list can be refused only for its
  // computed columns.
  const std::vector<std::string> computed21(21, "(PRICE#)P:8.2");
  std::vector<std::string> computed22 = computed21;
  computed22.push_back("(PRICE#)P:8.2");
  // Most limits are tested on both sides. For blanks 997 is the last usable count, since -998 and
  // -999 already mean the record number and the backspace.
  const Case cases[] = {
      {"fields 1 to N", {" 1", " 4"}, true},
      {"a field beyond N", {" 1", " 5"}, false},
      {"99 items", ninety_nine, true},
      {"100 items", hundred, false},
      {"21 computed columns", computed21, true},
      {"22 computed columns", computed22, false},
      {"997 blanks", {"-997"}, true},
      {"a huge count of blanks", {"-5000"}, false},
      {"a number beyond any range", {"-1" + std::string(30, '0')}, false},
      {"a tab far beyond any column", {"=100000"}, false},
      {"a tab to column 0", {"=0"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportFormat f;
    for (const std::string& line : c.lines) f.items.push_back(ParseItemLine(line));
    // A problem returned means the format is unusable, hence the negation. The field count comes
    // from the caller, so the same format can be usable with one database and refused with
    // another.
    EXPECT_EQ(!FormatProblem(f, static_cast<int>(kFields.size())).has_value(), c.usable);
  }
  ReportFormat beyond;
  beyond.items.push_back(ParseItemLine(" 7"));
  // With value_or a format wrongly accepted fails as a text mismatch instead of reading an empty
  // optional.
  EXPECT_EQ(FormatProblem(beyond, 4).value_or(""), "uses field 7, this database has 4");
}

}  // namespace
}  // namespace kx
