/*
 * Tests record selection at three levels: one criterion against one stored field, a list of
 * criteria against a whole record, and the console dialogue that builds such a list. The first two
 * are tables, where each row carries a description that is shown when its expectation fails. The
 * dialogue tests queue their keys on a headless console before they call AskSelection, then look
 * at the criteria returned, the keys left unread and the rows on the screen.
 */
#include "print/record_selection.h"

#include <gtest/gtest.h>

#include "testing/headless_machine.h"

namespace kx {
namespace {

struct MatchCase {
  const char* what;
  bool numeric;
  const char* field;  // as stored, trailing blanks kept
  CompareOp op;
  const char* value;
  bool match;
};

constexpr CompareOp kLt = CompareOp::kLess, kEq = CompareOp::kEqual, kGt = CompareOp::kGreater,
                    kNe = CompareOp::kNotEqual;

// For text, only as much of the field as the value is long takes part: MANGO against M is equal,
// so it is neither less nor greater. <> is the exact opposite of =, for scan values too. Numeric
// fields compare both sides as single precision numbers, so 16777217 equals 16777216, the nearest
// value a float can hold.
TEST(RecordSelection, OneCriterion) {
  // The literal with \x81 is split in two because a hex escape takes in every hex digit that
  // follows, and B and C are hex digits.
  const MatchCase cases[] = {
      {"prefix of the value", false, "SMITHSON       ", kEq, "SMITH", true},
      {"value longer than the stored text", false, "SMITHSON       ", kEq, "SMITHSONS", false},
      {"prefix differs with <>", false, "SMITHSON       ", kNe, "SMITH", false},
      {"other name with <>", false, "JONES          ", kNe, "SMITH", true},
      {"case counts", false, "SMITHSON       ", kEq, "smith", false},
      {"scan value found", false, "SMITHSON       ", kEq, ">SON", true},
      {"scan value found, <>", false, "SMITHSON       ", kNe, ">SON", false},
      {"scan value not found, <>", false, "JONES          ", kNe, ">SON", true},
      {"scan value case counts", false, "SMITHSON       ", kEq, ">son", false},
      {"scan value not found", false, "JONES          ", kEq, ">SON", false},
      {"field literally begins with the scan value", false, ">SONATA        ", kEq, ">SON", true},
      {"lone > with = selects anything", false, "JONES          ", kEq, ">", true},
      {"lone > with = selects a blank field", false, "               ", kEq, ">", true},
      {"lone > with <> selects nothing", false, "JONES          ", kNe, ">", false},
      {"scan value may reach into the trailing blanks", false, "AB CD          ", kEq, ">D  ", true},
      {"< M: L sorts before", false, "LEMON     ", kLt, "M", true},
      {"< M: A sorts before", false, "APPLE     ", kLt, "M", true},
      {"< M: a blank sorts before", false, " BLANK    ", kLt, "M", true},
      {"< M: M itself does not", false, "MANGO     ", kLt, "M", false},
      {"< M: lower case sorts after", false, "apple     ", kLt, "M", false},
      {"> M: M itself does not", false, "MANGO     ", kGt, "M", false},
      {"> M: N does", false, "NUT       ", kGt, "M", true},
      {"> compares codes above 127 as high", false, "\x81""BC       ", kGt, "Z", true},
      {"> is no scan value for <", false, "ZEBRA     ", kLt, ">", false},
      {"numeric with leading blanks", true, "  100   ", kGt, "99.5", true},
      {"numeric not greater", true, "  99    ", kGt, "99.5", false},
      {"numeric less", true, "-5      ", kLt, "0", true},
      {"blank numeric reads as 0", true, "        ", kEq, "0", true},
      {"blank numeric is not above 0", true, "        ", kGt, "0", false},
      {"numeric equal in another spelling", true, "12.50   ", kEq, "12.5", true},
      {"numeric <>", true, "12.50   ", kNe, "12.5", false},
      {"numeric compares numbers, not text", true, "9       ", kLt, "10", true},
      {"single precision: equal after rounding", true, "16777217", kEq, "16777216", true},
      {"single precision: 0.1 and its long form", true, "0.1     ", kEq, "0.1000000001", true},
      {"numeric: a scan value reads as 0", true, "0       ", kEq, ">5", true},
      {"numeric: a scan value is no scan", true, "5       ", kEq, ">5", false},
      {"numeric: beyond single range stays in order", true, "1000000000000000000000000000000000000000000000", kGt,
       "1000000000000000000000000000000", true},
  };
  for (const MatchCase& c : cases) {
    // The field's text is handed over directly below, so field number 0 looks nothing up here.
    SelectionCriterion criterion{0, c.op, c.value, 'E'};
    // EXPECT, not ASSERT, so that one failing row does not hide the results of the rows after it.
    EXPECT_EQ(CriterionMatches(criterion, c.numeric, c.field), c.match) << c.what;
  }
}

// Written without padding; the loop below brings each text to its field's length before the
// selection sees it.
struct Record {
  const char* name;
  const char* city;
  const char* amount;
};

struct CombineCase {
  const char* what;
  std::vector<SelectionCriterion> criteria;
  Record record;
  bool selected;
};

// The result so far is joined with the next criterion, and And does not bind tighter than Or.
// SMITH of DALLAS shows it: (true or false) and false is false, while true or (false and false)
// would be true.
TEST(RecordSelection, CriteriaApplyLeftToRight) {
  // These lengths must agree with the ones given to FitToLength in the loop.
  const std::vector<FieldDef> fields = {{"NAME", 10}, {"CITY", 10}, {"AMOUNT#", 8}};
  // A connector belongs to the criterion in front of it: the 'O' here joins SMITH to whatever
  // comes next.
  const SelectionCriterion smith_or{0, kEq, "SMITH", 'O'};
  const SelectionCriterion jones_and{0, kEq, "JONES", 'A'};
  const SelectionCriterion boston_end{1, kEq, "BOSTON", 'E'};
  // Nine tests for a name beginning with S, then one for an amount above 5. All ten carry 'A', so
  // no 'E' closes the list and its end alone must stop the walk.
  std::vector<SelectionCriterion> ten_and(10, SelectionCriterion{0, kEq, "S", 'A'});
  ten_and[9] = {2, kGt, "5", 'A'};

  const CombineCase cases[] = {
      {"(SMITH or JONES) and BOSTON: JONES of BOSTON", {smith_or, jones_and, boston_end},
       {"JONES", "BOSTON", ""}, true},
      {"(SMITH or JONES) and BOSTON: SMITH of DALLAS is not SMITH or (JONES and BOSTON)",
       {smith_or, jones_and, boston_end}, {"SMITH", "DALLAS", ""}, false},
      {"(SMITH or JONES) and BOSTON: BROWN of BOSTON", {smith_or, jones_and, boston_end},
       {"BROWN", "BOSTON", ""}, false},
      {"(X and Y) or Z: only Z holds", {{0, kEq, "X", 'A'}, {1, kEq, "Y", 'O'}, {2, kGt, "5", 'E'}},
       {"X", "N", "9"}, true},
      {"(X and Y) or Z: only X holds", {{0, kEq, "X", 'A'}, {1, kEq, "Y", 'O'}, {2, kGt, "5", 'E'}},
       {"X", "N", "1"}, false},
      {"End stops the walk before later criteria", {{0, kEq, "SMITH", 'E'}, {1, kEq, "BOSTON", 'A'}},
       {"SMITH", "DALLAS", ""}, true},
      {"ten criteria joined by And, all hold", ten_and, {"SMITH", "", "6"}, true},
      {"ten criteria joined by And, the tenth fails", ten_and, {"SMITH", "", "5"}, false},
      {"ten criteria joined by And, the first fails", ten_and, {"JONES", "", "6"}, false},
  };
  for (const CombineCase& c : cases) {
    Selection selection{false, c.criteria};
    std::vector<std::string> values = {FitToLength(c.record.name, 10), FitToLength(c.record.city, 10),
                                       FitToLength(c.record.amount, 8)};
    EXPECT_EQ(IsSelected(selection, fields, values), c.selected) << c.what;
  }
  // A default Selection takes any record, even one whose values are all empty.
  EXPECT_TRUE(IsSelected(Selection{}, fields, {"", "", ""})) << "all records";
}

// The order of the members matters: the console reference and the session are both bound to the
// machine, so it has to be constructed first. CITY is 6 long, exactly BOSTON, which the test of
// overlong input relies on.
struct DialogueFixture {
  DialogueFixture() { s.layout = MakeLayout({{"NAME", 15}, {"CITY", 6}, {"AMOUNT#", 8}}); }
  HeadlessMachine m;
  HeadlessConsole& console = m.console;
  PrintSession s{m.platform, m.context};
};

TEST(RecordSelection, DialogueAllRecords) {
  DialogueFixture f;
  f.console.Type("a{ENTER}");
  const Selection s = AskSelection(f.s);
  EXPECT_TRUE(s.all);
  EXPECT_TRUE(s.criteria.empty());
}

TEST(RecordSelection, DialogueCollectsCriteria) {
  DialogueFixture f;
  // An unknown field and a two-character operator other than <> ask again;
  // the value stops at the field's length; the connector is upper-cased.
  f.console.Type(
      "s{ENTER}"
      "Q{ENTER}NA{ENTER}<<{ENTER}={ENTER}>SON{ENTER}o{ENTER}"
      "CI{ENTER}<>{ENTER}BOSTONX{ENTER}e{ENTER}");
  // Q is refused and the field asked again; NA is enough to pick NAME. << is refused and = taken
  // in its place. In the second criterion the X of BOSTONX does not fit.
  const Selection s = AskSelection(f.s);
  // With no key left over, no question took fewer or more answers than the script meant for it.
  EXPECT_EQ(f.console.keys_left(), 0u);
  ASSERT_FALSE(s.all);
  // ASSERT, because the lines below index both elements.
  ASSERT_EQ(s.criteria.size(), 2u);
  EXPECT_EQ(s.criteria[0].field, 0);
  EXPECT_EQ(s.criteria[0].op, kEq);
  EXPECT_EQ(s.criteria[0].value, ">SON");
  EXPECT_EQ(s.criteria[0].connector, 'O');
  EXPECT_EQ(s.criteria[1].field, 1);
  EXPECT_EQ(s.criteria[1].op, kNe);
  EXPECT_EQ(s.criteria[1].value, "BOSTON");
  EXPECT_EQ(s.criteria[1].connector, 'E');
  EXPECT_EQ(f.console.beeps(), 1) << "only the seventh character of the value beeps";
  // The chosen field is marked in the list; the scan hint goes with <>.
  EXPECT_EQ(f.console.Row(4).substr(0, 14), std::string("CITY         ") + '\x11');
  EXPECT_EQ(f.console.RowText(24), "Compared to value:( >xxx permitted )");
}

TEST(RecordSelection, DialogueEndsAfterTenCriteria) {
  DialogueFixture f;
  std::string script = "S{ENTER}";
  // Each round answers all four questions: field, operator, value and connector. Even the tenth
  // connector is A, which asks for another criterion.
  for (int k = 0; k < 10; ++k) script += "AM{ENTER}>{ENTER}1{ENTER}A{ENTER}";
  // The X is bait: an eleventh question would read it, so it must still be waiting afterwards.
  f.console.Type(script + "X");
  const Selection s = AskSelection(f.s);
  ASSERT_EQ(s.criteria.size(), 10u);
  EXPECT_EQ(f.console.keys_left(), 1u) << "no eleventh question";
  EXPECT_EQ(f.console.RowText(24), "Compared to value:") << "no scan hint for >";
}

// Escape comes at the operator question, with a field already chosen. Leaving by an exception
// keeps a broken-off dialogue apart from an empty Selection, which would mean all records.
TEST(RecordSelection, EscapeLeavesTheDialogue) {
  DialogueFixture f;
  f.console.Type("S{ENTER}NAME{ENTER}{ESC}");
  EXPECT_THROW(AskSelection(f.s), EscapePressed);
}

}  // namespace
}  // namespace kx
