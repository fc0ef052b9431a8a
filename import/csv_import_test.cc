// The import program on files as spreadsheets and people write them: CSV
// with a heading row, numbers as spreadsheets write them, line ends of every
// kind; every problem listed before anything is written, every change to a
// value counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/kx_impor.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Lines = std::vector<std::string>;
using Values = std::vector<std::string>;

// The widths are picked for the cases below: STREET's 25 cuts a long address, and AMOUNT#'s 10
// forces a number to be rounded. AMOUNT# is the field whose values must be numbers.
const std::vector<FieldDef> kFields = {{"NAME", 10}, {"STREET", 25}, {"CITY", 12}, {"AMOUNT#", 10}};

// The lines from the last that starts with `from` on.
Lines LinesFrom(const HeadlessLineConsole& console, const std::string& from) {
  // Walks back from the end, because the whole run's output is searched and only the last match
  // counts. The loop stops with the match at i - 1.
  const Lines all = console.Lines();
  size_t i = all.size();
  while (i > 0 && all[i - 1].rfind(from, 0) != 0) --i;
  // When no line starts with `from`, i ends at 0 and the result is empty, not the whole
  // transcript, so a missing report fails the comparison.
  return Lines(all.begin() + static_cast<long>(i == 0 ? all.size() : i - 1), all.end());
}

// Ends the last problem line of a refused import; where no heading names a field, a line listing
// the fields still follows it.
const std::string kUnchanged = "; nothing was imported, A:CLIENTS is unchanged.";

// Each case imports into an empty database, then compares the whole data file and the tail of the
// report, so a wrong byte and an unexpected message both fail.
TEST(CsvImport, InputsAndWhatTheyBecome) {
  struct Case {
    const char* what;
    const char* format;
    std::string input;
    std::vector<Values> records;  // NAME, STREET, CITY, AMOUNT#
    Lines report;                 // from "Records imported:" on
  };
  const Case cases[] = {
      {"heading in another order", "4", "AMOUNT#,CITY,NAME,STREET\r\n12.5,Boston,Smith,1 Main St\r\n",
       {{"Smith", "1 Main St", "Boston", "12.5"}}, {"Records imported: 1", ""}},
      {"unknown and missing columns", "4", "NAME,PHONE,CITY\r\nSmith,555-1234,Austin\r\n",
       {{"Smith", "", "Austin", ""}},
       {"Records imported: 1", "Columns left out (no field has their name): PHONE",
        "Fields no column names (left blank): STREET, AMOUNT#", ""}},
      {"grouping with a decimal point", "4", "NAME,AMOUNT#\r\nSmith,\"1,234.50\"\r\nJones,\"1,234\"\r\n",
       {{"Smith", "", "", "1234.50"}, {"Jones", "", "", "1234"}}, {"Records imported: 2", "Fields no column names (left blank): STREET, CITY", ""}},
      {"blanks grouping, a decimal comma, semicolons", "4", "NAME;AMOUNT#\r\nDupont;1 234,50\r\nMartin;7,5\r\n",
       {{"Dupont", "", "", "1234.50"}, {"Martin", "", "", "7.5"}}, {"Records imported: 2", "Fields no column names (left blank): STREET, CITY", ""}},
      {"a column of decimal commas reads a typed value its way", "4", "NAME;AMOUNT#\r\nA;1.234,5\r\nB;1.234\r\nC;12\r\n",
       {{"A", "", "", "1234.5"}, {"B", "", "", "1234"}, {"C", "", "", "12"}}, {"Records imported: 3", "Fields no column names (left blank): STREET, CITY", ""}},
      {"signs of currency and percent", "4", "NAME,AMOUNT#\r\nA,$12\r\nB,5%\r\nC,-$1.50\r\n",
       {{"A", "", "", "12"}, {"B", "", "", "5"}, {"C", "", "", "-1.50"}}, {"Records imported: 3", "Fields no column names (left blank): STREET, CITY", ""}},
      // The euro sign and the narrow no-break space are taken off as written:
      // no replaced character.
      {"UTF-8 with a byte-order mark", "4", "\xEF\xBB\xBFNAME;AMOUNT#\r\nJos\u00e9;1\u202F234,50 \u20AC\r\n",
       {{"Jos\x82", "", "", "1234.50"}}, {"Records imported: 1", "Fields no column names (left blank): STREET, CITY", ""}},
      {"a spreadsheet number in a mail-merge file", "1", "\"Smith\",,,\"1,234.50\"\r\n",
       {{"Smith", "", "", "1234.50"}}, {"Records imported: 1", ""}},
      {"a number rounded to fit", "4", "NAME,AMOUNT#\r\nA,\"1,234,567.891\"\r\n", {{"A", "", "", "1234567.89"}},
       {"Records imported: 1", "Fields no column names (left blank): STREET, CITY", "Numbers rounded to fit their field: 1, the first on line 2 (AMOUNT#)", ""}},
      {"35 characters into 25", "4", "NAME,STREET\r\nSmith,1234 Extraordinarily Long Avenue NE\r\nJones,Elm St\r\n",
       {{"Smith", "1234 Extraordinarily Long", "", ""}, {"Jones", "Elm St", "", ""}},
       {"Records imported: 2", "Fields no column names (left blank): CITY, AMOUNT#", "Values cut to fit their field: 1, the first on line 2 (STREET)", ""}},
      {"a quoted line break", "4", "NAME,STREET\r\nA,\"1 Main St\r\nSuite 4\"\r\nB,x\r\n",
       {{"A", "1 Main St Suite 4", "", ""}, {"B", "x", "", ""}},
       {"Records imported: 2", "Fields no column names (left blank): CITY, AMOUNT#", "Line breaks inside values, each made one blank: 1, the first on line 2", ""}},
      {"a value past the last field, a first character /", "1", "\"/A\",x,y,1,extra\r\n\"B\"\r\n",
       {{"@A", "x", "y", "1"}, {"B", "", "", ""}},
       {"Records imported: 2", "Values past the last field or column, left out: 1, the first on line 1",
        "First characters \"/\" or \"\\\" stored as \"@\": 1, the first on line 1", ""}},
      {"lines ended by CR alone", "1", "\"A\",\"X\"\r\"B\",\"Y\"\r\"C\"",
       {{"A", "X", "", ""}, {"B", "Y", "", ""}, {"C", "", "", ""}}, {"Records imported: 3", ""}},
      {"lines ended by LF alone", "4", "NAME,CITY\nA,X\nB,Y\n", {{"A", "", "X", ""}, {"B", "", "Y", ""}},
       {"Records imported: 2", "Fields no column names (left blank): STREET, AMOUNT#", ""}},
      {"an empty line stays a blank record", "4", "NAME\r\nA\r\n\r\nB\r\n", {{"A", "", "", ""}, {"", "", "", ""}, {"B", "", "", ""}},
       {"Records imported: 3", "Fields no column names (left blank): STREET, CITY, AMOUNT#", ""}},
      {"a byte-order mark only", "1", "\xEF\xBB\xBF", {}, {"Records imported: 0", ""}},
      {"a byte-order mark only, CSV", "4", "\xEF\xBB\xBF", {}, {"Records imported: 0", ""}},
      {"an empty file", "4", "", {}, {"Records imported: 0", ""}},
      {"a heading only", "4", "NAME,AMOUNT#\r\n", {}, {"Records imported: 0", "Fields no column names (left blank): STREET, CITY", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new machine for each case keeps the files and console lines of one case out of the next.
    HeadlessMachine m;
    WriteSampleDatabase(m, "A:CLIENTS", kFields, {});
    m.WriteFile("B:IN.CSV", c.input);
    // The answers are given in the order the program asks: input drive, input file, database
    // drive, database name, format.
    EXPECT_EQ(m.RunLines(KxImpor, std::string("b\nin.csv\na\nclients\n") + c.format + "\n"), 0)
        << m.line_console.transcript();
    std::string data;
    // JoinRecord lays the values out at the fields' widths, so the cases can list them without
    // padding.
    for (const Values& r : c.records) data += JoinRecord(MakeLayout(kFields), r);
    // Comparing the whole file, end marker included, also catches a record too many or one written
    // after the end.
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), data + DataEndMarker(MakeLayout(kFields)));
    // The lists are compared entire, down to the empty last entry, so a notice the case does not
    // expect fails too.
    EXPECT_EQ(LinesFrom(m.line_console, "Records imported:"), c.report);
  }
}

// Every problem is found before anything is written, and listed: up to ten
// lines, then a count of the rest.
TEST(CsvImport, ProblemsStopTheImport) {
  // One problem more than the report lists. Read as format 1, record i stands on line i, and its
  // fourth value, such as 'x3', falls in AMOUNT#.
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += "R" + std::to_string(i) + ",,,x" + std::to_string(i) + "\r\n";
  Lines eleven_listed;
  for (int i = 1; i <= 10; ++i) {
    eleven_listed.push_back("Line " + std::to_string(i) + " of B:IN.CSV: AMOUNT# 'x" + std::to_string(i) +
                            "' is not a number");
  }
  // The eleventh problem is only counted, and the closing words move from the last listed line to
  // this one.
  eleven_listed.push_back("1 more problem" + kUnchanged);
  const std::string dif_start = "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n";
  struct Case {
    const char* what;
    const char* format;
    std::string input;
    Lines shown;  // after "Processing the data..."
  };
  const Case cases[] = {
      {"N/A", "4", "NAME,AMOUNT#\r\nA,12\r\nB,N/A\r\nC,7\r\n",
       {"Line 3 of B:IN.CSV: AMOUNT# 'N/A' is not a number" + kUnchanged}},
      {"eleven lines of no number", "1", eleven, eleven_listed},
      {"two headings for one field", "4", "NAME,City,city\r\nA,X,Y\r\n",
       {"Line 1 of B:IN.CSV: columns 2 and 3 (City and city) both name the field CITY" + kUnchanged}},
      {"a decimal comma and a decimal point in one column", "4", "NAME,AMOUNT#\r\nA,\"1,5\"\r\nB,2.5\r\nC,x\r\n",
       {"Line 3 of B:IN.CSV: AMOUNT# '2.5' has a decimal point, line 2 '1,5' a decimal comma",
        "Line 4 of B:IN.CSV: AMOUNT# 'x' is not a number" + kUnchanged}},
      {"nan and inf in a DIF", "3",
       dif_start + "-1,0\nBOT\n1,0\n\"A\"\n1,0\n\"\"\n1,0\n\"\"\n0,nan\nV\n" +
           "-1,0\nBOT\n1,0\n\"B\"\n1,0\n\"\"\n1,0\n\"\"\n0,inf\nV\n-1,0\nEOD\n",
       {"Line 15 of B:IN.CSV: AMOUNT# 'nan' is not a number",
        "Line 25 of B:IN.CSV: AMOUNT# 'inf' is not a number" + kUnchanged}},
      {"a quote the file never closes", "4", "NAME,CITY\r\nA,\"Boston\r\nB,Austin\r\n",
       {"Line 2 of B:IN.CSV: a quoted value runs to the end of the file" + kUnchanged}},
      {"no heading names a field", "4", "PHONE,EMAIL\r\n1,2\r\n",
       {"No column of B:IN.CSV names a field of A:CLIENTS" + kUnchanged,
        "The fields of A:CLIENTS: NAME, STREET, CITY, AMOUNT#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    // The old record makes a difference visible: a database emptied or rewritten by a refused
    // import would not pass for an unchanged one.
    WriteSampleDatabase(m, "A:CLIENTS", kFields, {{"OLD", "", "", "1"}});
    // Taken before the run, to be compared byte for byte after it.
    const std::string data = m.ReadFile("A:CLIENTS.DTA"), index = m.ReadFile("A:CLIENTS.INX");
    m.WriteFile("B:IN.CSV", c.input);
    // A refused import ends with exit code 1, where the successful runs above end with 0.
    EXPECT_EQ(m.RunLines(KxImpor, std::string("b\nin.csv\na\nclients\n") + c.format + "\n"), 1);
    Lines shown = LinesFrom(m.line_console, "Processing the data...");
    // Must stop the test here: begin() + 1 below needs at least one line.
    ASSERT_FALSE(shown.empty()) << m.line_console.transcript();
    // The first line is the "Processing the data..." message itself, so the comparison starts
    // after it.
    EXPECT_EQ(Lines(shown.begin() + 1, shown.end()), c.shown);
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), data);
    EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), index);
    // Drive A holds just the database's own files, as the input is on B; a temporary file left by
    // the import would be a fourth.
    EXPECT_EQ(m.drives.ListFiles('A').size(), 3u) << "no file left behind";
  }
}

}  // namespace
}  // namespace kx
