#include "import/import_reader.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>


namespace kx {
namespace {

using Values = std::vector<std::string>;

// Lines given by a test.
class ListedLines : public LineSource {
 public:
  explicit ListedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool ReadLine(std::string* line) override {
    if (next_ >= lines_.size()) return false;
    *line = lines_[next_++];
    return true;
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

TEST(MailMergeValues, QuotedAndBareValues) {
  struct Case {
    const char* line;
    Values values;  // three fields
  };
  const Case cases[] = {
      {"\"SMITH\",,12.5", {"SMITH", "", "12.5"}},
      // A comma inside quotes belongs to the value.
      {"\"BOSTON, MA\",\"X\",1", {"BOSTON, MA", "X", "1"}},
      // A doubled quote is one quote; any other quote stays.
      {"\"O\"\"NEIL\",\"O\"NEIL\",\"\"\"\"", {"O\"NEIL", "O\"NEIL", "\""}},
      {"\"A\"\",B\",\"\"\"X\"\"\",C", {"A\",B", "\"X\"", "C"}},
      // Two quotes alone: an empty value.
      {"\"\",\"\",\"\"", {"", "", ""}},
      // Fewer values than fields; more values than fields.
      {"\"A\"", {"A", "", ""}},
      {"A,", {"A", "", ""}},
      {"", {"", "", ""}},
      {"1,2,3,4,5", {"1", "2", "3"}},
      {"\"A\",\"B\",\"C, D\",\"E\"", {"A", "B", "C, D"}},
      // Blanks around a value are part of it, and then quotes stay.
      {" \"WORD\",\"WORD\" ,x", {" \"WORD\"", "\"WORD\" ", "x"}},
      // A value a quote opens but none closes ends at the next comma.
      {"\"OPEN,B,C", {"\"OPEN", "B", "C"}},
      {"\",B", {"\"", "B", ""}},
      // A quote that does not open the value stays where it is.
      {"5\" PIPE,B\"C\",D", {"5\" PIPE", "B\"C\"", "D"}},
  };
  for (const Case& c : cases) EXPECT_EQ(MailMergeValues(c.line, 3), c.values) << c.line;
}

TEST(DifCells, TextAndNumbers) {
  struct Case {
    const char* in;
    const char* text;
  };
  const Case texts[] = {
      {"\"SMITH\"", "SMITH"},     {"\"\"", ""},
      {"\"O\"\"NEIL\"", "O\"NEIL"}, {"\"O\"NEIL\"", "O\"NEIL"},
      {"PLAIN", "PLAIN"},         {"\"", "\""},
      {" \"A\"", " \"A\""},
  };
  for (const Case& c : texts) EXPECT_EQ(DifText(c.in), c.text) << c.in;
  const Case numbers[] = {
      {"12.5", " 12.5"},   {"0.25", " .25"}, {"-3", "-3"},       {"42", " 42"},
      {"12.50", " 12.5"},  {"", " 0"},        {"-0", " 0"},       {"-0.5", "-.5"},
      {"1E+20", " 100000000000000000000"},    {"70000", " 70000"}, {"1234567.89", " 1234567.89"},
  };
  for (const Case& c : numbers) EXPECT_EQ(DifNumber(c.in), c.text) << c.in;
}

TEST(FitNumber, RoundsDecimalsToFitAndNeverCuts) {
  const struct {
    const char* number;
    size_t length;
    std::optional<std::string> fitted;
  } cases[] = {
      {" 12.5", 8, " 12.5"},                // fits as it is
      {" 1234567.8", 9, " 1234568"},        // no decimal left: whole, no trailing point
      {" 1234567.85", 10, " 1234567.9"},    // as many decimals as fit
      {" 1.25", 4, " 1.3"},                 // a half away from zero
      {"-1.25", 4, "-1.3"},
      {" 9.96", 4, " 10"},                  // the carry, then no trailing zero
      {" 99.95", 5, " 100"},
      {"-.45", 3, "-.5"},
      {"-.4", 2, " 0"},                     // no minus before a zero
      {" .25", 3, " .3"},
      {" 12345678", 8, "12345678"},         // a whole number gives up its blank
      {" 12345678.4", 8, "12345678"},
      {"1234.567", 6, "1234.6"},            // a mail-merge value keeps its form
      {" 2E-70", 3, " 0"},
      {" 123456789012", 8, std::nullopt},   // the whole part cannot fit
      {" 99999999.5", 8, std::nullopt},
      {"-12345678", 8, std::nullopt},
      {" 1.797693134862316E+308", 65, std::nullopt},
      {"-1E+300", 65, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitNumber(c.number, c.length, c.number[0] != '-' ? c.number[0] == ' ' : true), c.fitted)
        << c.number << " in " << c.length;
  }
  // A typed number has no blank before it.
  EXPECT_EQ(FitNumber("-.4", 2, false), "0");
  EXPECT_EQ(FitNumber("1234567.8", 8, false), "1234568");
}

class RecordReaderTest : public ::testing::Test {
 protected:
  // NAME 6, CITY 5, N# 5: L = 16.
  Layout layout_ = MakeLayout({{"NAME", 6}, {"CITY", 5}, {"N#", 5}});

  // Every record read, then how the reading ended.
  std::pair<std::vector<std::string>, ReadOutcome> ReadAll(ImportFormat format, std::vector<std::string> lines) {
    ListedLines input(std::move(lines));
    RecordReader reader(input, format, layout_);
    std::vector<std::string> records;
    std::string record;
    ReadOutcome outcome;
    while ((outcome = reader.Next(&record)) == ReadOutcome::kRecord) records.push_back(record);
    return {records, outcome};
  }
};

TEST_F(RecordReaderTest, MailMergeRecordsAreFittedToTheirFields) {
  auto [records, outcome] =
      ReadAll(ImportFormat::kMailMerge, {"\"SMITHSON-JONES\",\"BOSTON, MA\",12.5", "", "/X,,1", "\\Y"});
  EXPECT_EQ(outcome, ReadOutcome::kEnd);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], "SMITHSBOSTO12.5 \r");
  EXPECT_EQ(records[1], std::string(16, ' ') + "\r");  // an empty line is a blank record
  EXPECT_EQ(records[2], "@X         1    \r");
  EXPECT_EQ(records[3], "@Y              \r");
}

TEST_F(RecordReaderTest, TextLinesAreCutAtTheirPlaces) {
  auto [records, outcome] = ReadAll(ImportFormat::kText, {"SMITH BOSTO12.5 EXTRA", "SHORT", "", "/DEL"});
  EXPECT_EQ(outcome, ReadOutcome::kEnd);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], "SMITH BOSTO12.5 \r");
  EXPECT_EQ(records[1], "SHORT           \r");
  EXPECT_EQ(records[2], std::string(16, ' ') + "\r");
  EXPECT_EQ(records[3], "@DEL            \r");
}

TEST_F(RecordReaderTest, DifTuples) {
  const std::vector<std::string> head = {"TABLE", "0,1", "\"\"", "VECTORS", "0,3", "\"\"",
                                         "TUPLES", "0,3", "\"\"", "DATA", "0,0", "\"\""};
  std::vector<std::string> lines = head;
  for (const char* l : {// a whole tuple
                        "-1,0", "BOT", "1,0", "\"SMITH\"", "1,0", "\"\"", "0,12.5", "V",
                        // a longer tuple: its last cell is skipped
                        "-1,0", "BOT", "0,42", "V", "1,0", "\"BOSTON, MA\"", "0,-3", "V", "1,0", "\"MORE\"",
                        // a short tuple: the field left is blank
                        "-1,0", "BOT", "1,0", "\"/SL\"", "-1,0", "EOD",
                        // after EOD nothing counts
                        "-1,0", "BOT", "1,0", "\"LATE\""}) {
    lines.push_back(l);
  }
  auto [records, outcome] = ReadAll(ImportFormat::kDif, lines);
  EXPECT_EQ(outcome, ReadOutcome::kEnd);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], "SMITH       12.5\r");
  EXPECT_EQ(records[1], " 42   BOSTO-3   \r");
  EXPECT_EQ(records[2], "@SL             \r");
}

TEST_F(RecordReaderTest, DifEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    size_t records;
    ReadOutcome outcome;
  };
  const Case cases[] = {
      {"no EOD after a whole tuple", {"-1,0", "BOT", "1,0", "\"A\"", "1,0", "\"B\"", "0,1", "V"}, 1,
       ReadOutcome::kEnd},
      {"no EOD after a tuple ended early", {"-1,0", "BOT", "1,0", "\"A\"", "-1,0"}, 1, ReadOutcome::kEnd},
      {"ends before a cell's type", {"-1,0", "BOT", "1,0", "\"A\""}, 0, ReadOutcome::kEndsInsideTuple},
      {"ends before a text cell's value", {"-1,0", "BOT", "1,0"}, 0, ReadOutcome::kEndsInsideTuple},
      {"ends before a number's indicator", {"-1,0", "BOT", "1,0", "\"A\"", "1,0", "\"B\"", "0,1"}, 0,
       ReadOutcome::kEndsInsideTuple},
      {"ends right after BOT", {"-1,0", "BOT"}, 0, ReadOutcome::kEndsInsideTuple},
      {"no tuple at all", {"TABLE", "0,1"}, 0, ReadOutcome::kEnd},
  };
  for (const Case& c : cases) {
    auto [records, outcome] = ReadAll(ImportFormat::kDif, c.lines);
    EXPECT_EQ(records.size(), c.records) << c.what;
    EXPECT_EQ(outcome, c.outcome) << c.what;
  }
}

// Lines of any length are taken whole: a value far past the 255th
// character still lands in its field.
TEST_F(RecordReaderTest, LongLines) {
  const std::string line = "\"" + std::string(300, 'x') + "\",\"" + std::string(1000, ',') + "\",77";
  auto [records, outcome] = ReadAll(ImportFormat::kMailMerge, {line});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "xxxxxx,,,,,77   \r");
}

}  // namespace
}  // namespace kx
