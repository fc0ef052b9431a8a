/*
 * Runs the CSV reader and the matching of headings on lines held in memory, with no files.
 * ListedLines hands the lines to a CsvReader, and Rows reads it to the end and returns every row,
 * the heading row at index 0. Since the lines come already split, line ends of different kinds
 * play no part here. The heading tests call MatchColumns directly.
 */
#include "import/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using Values = std::vector<std::string>;

class ListedLines : public LineSource {
 public:
  explicit ListedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool ReadLine(std::string* line) override {
    // Goes on returning false once the lines are used up: after an unclosed quote has met the end,
    // Rows still asks for another row.
    if (next_ >= lines_.size()) return false;
    *line = lines_[next_++];
    return true;
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// The same CsvRow is passed to each call, so values or flags left over from an earlier row would
// show in the results.
std::vector<CsvRow> Rows(std::vector<std::string> lines, char* delimiter = nullptr) {
  ListedLines input(std::move(lines));
  CsvReader reader(input);
  std::vector<CsvRow> rows;
  CsvRow row;
  while (reader.Next(&row)) rows.push_back(row);
  if (delimiter != nullptr) *delimiter = reader.delimiter();
  return rows;
}

TEST(CsvReader, ValuesOfRows) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // the heading row first
    Values values;                   // of the second row
  };
  // In the second case the 5" pipe value starts with a blank, so its quote opens nothing and is
  // kept; the comma at the end of that line yields the third, empty value.
  const Case cases[] = {
      {"quoted delimiters and doubled quotes", {"A,B,C", "\"Boston, MA\",\"say \"\"hi\"\"\",\"\""},
       {"Boston, MA", "say \"hi\"", ""}},
      {"bare values keep blanks and quotes", {"A,B,C", " x , 5\" pipe,"}, {" x ", " 5\" pipe", ""}},
      {"text after a closing quote stays", {"A,B", "\"ab\"cd,e"}, {"abcd", "e"}},
      {"an empty line is one empty value", {"A,B", ""}, {""}},
      {"more values than headings", {"A", "1,2,3"}, {"1", "2", "3"}},
      {"the heading's first delimiter decides", {"A;B,C", "1,5;2"}, {"1,5", "2"}},
      {"a delimiter inside quotes of the heading does not", {"\"A,B\"\tC", "1,2\t3"}, {"1,2", "3"}},
  };
  for (const Case& c : cases) {
    const std::vector<CsvRow> rows = Rows(c.lines);
    // Stops the test before rows[1] is touched if the row is not there.
    ASSERT_EQ(rows.size(), 2u) << c.what;
    EXPECT_EQ(rows[1].values, c.values) << c.what;
    EXPECT_EQ(rows[1].line, 2) << c.what;
  }
  char delimiter = 0;
  Rows({"NAME"}, &delimiter);
  EXPECT_EQ(delimiter, ',') << "a heading of one column";
}

// A quoted value may run over lines: each line break becomes one blank, and
// the row keeps the line it began on.
TEST(CsvReader, LineBreaksInsideQuotes) {
  const std::vector<CsvRow> rows = Rows({"A;B", "\"two", "lines\";\"three", "", "lines\"", "next;1", "\"open;", "end"});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].values, (Values{"two lines", "three  lines"}));
  EXPECT_EQ(rows[1].line, 2);
  EXPECT_EQ(rows[1].line_breaks, 3);
  EXPECT_FALSE(rows[1].unclosed);
  EXPECT_EQ(rows[2].values, (Values{"next", "1"}));
  EXPECT_EQ(rows[2].line, 6);
  // A quote the file never closes takes the rest of the file.
  EXPECT_EQ(rows[3].values, (Values{"open; end"}));
  EXPECT_TRUE(rows[3].unclosed);
}

TEST(CsvReader, HeadingsMatchFields) {
  const std::vector<FieldDef> fields = {{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 6}, {"ZIP", 5}, {"NOTE", 4}};
  struct Case {
    const char* what;
    std::vector<std::string> headings;
    std::vector<int> field_of_column;
    Values left_out;
    Values not_named;
    Values problems;
  };
  // Fields are numbered from 0 and columns in messages from 1. In the last case column 1 is
  // exactly NAME, yet all three columns get -1, and NAME is not listed as unnamed.
  const Case cases[] = {
      {"exact, in another order", {"CITY", "NAME", "AMOUNT#", "ZIP", "NOTE"}, {1, 0, 2, 3, 4}, {}, {}, {}},
      {"case and blanks around", {" name ", "City", "Amount#"}, {0, 1, 2}, {}, {"ZIP", "NOTE"}, {}},
      {"a trailing # on either side", {"AMOUNT", "Zip#"}, {2, 3}, {}, {"NAME", "CITY", "NOTE"}, {}},
      {"unknown and blank headings", {"NAME", "PHONE", "", "NOTE"}, {0, -1, -1, 4}, {"PHONE", "column 3"},
       {"CITY", "AMOUNT#", "ZIP"}, {}},
      {"two headings for one field", {"NAME", "name", "CITY", "NAME "}, {-1, -1, 1, -1}, {},
       {"AMOUNT#", "ZIP", "NOTE"}, {"columns 1, 2 and 4 (NAME, name and NAME ) all name the field NAME"}},
  };
  for (const Case& c : cases) {
    std::vector<FieldDef> with_all = fields;
    const ColumnMatch m = MatchColumns(c.headings, with_all);
    EXPECT_EQ(m.field_of_column, c.field_of_column) << c.what;
    EXPECT_EQ(m.left_out, c.left_out) << c.what;
    EXPECT_EQ(m.not_named, c.not_named) << c.what;
    EXPECT_EQ(m.problems, c.problems) << c.what;
    EXPECT_TRUE(m.names_a_field) << c.what;
  }
  // An exact name wins over a looser match; a heading that loosely names two
  // fields is a problem.
  const std::vector<FieldDef> twins = {{"AMOUNT", 5}, {"AMOUNT#", 5}};
  // "AMOUNT#" matches the second field exactly. "amount" matches the first once case is ignored,
  // before the "#" is ever disregarded.
  ColumnMatch m = MatchColumns({"AMOUNT#", "amount"}, twins);
  EXPECT_EQ(m.field_of_column, (std::vector<int>{1, 0}));
  // The blank before the "#" rules out the two stricter levels; without the "#" both names are
  // AMOUNT, so both fields fit.
  m = MatchColumns({"Amount #"}, twins);
  EXPECT_EQ(m.problems, Values{"column 1 (Amount #) names 2 fields, AMOUNT and AMOUNT#"});
  EXPECT_FALSE(MatchColumns({"PHONE", ""}, fields).names_a_field);
}

}  // namespace
}  // namespace kx
