/*
 * Compares the bytes ExportFile builds with literal expected text, one test per format, and then
 * checks the parts beneath it: CellColumn across the step from one letter to two, and ExportValue
 * on fixed-width records. Several tests share the three records of Sample, so a change to one of
 * its values shifts the expected text of each of them. Expected files go through Lines, so a
 * missing or bare line ending fails too. Layouts and records are built in memory, without a drive
 * or a database.
 */
#include "export/export_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

// Ends the last line with CR LF as well, so an empty list gives an empty string and {"A", "B"}
// gives "A\r\nB\r\n".
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// A text field, a text field, a numeric one, and records that show the
// value rules: the number after blanks, letters in a numeric field, leading
// blanks kept, a blank text field, and the quote and comma that interchange
// files treat specially.
struct Sample {
  // Has to stay above records, whose initializer reads it: members are initialized in the order
  // they are declared. The widths 10, 8 and 7 set the ruler lengths and make a text line of 25
  // characters.
  Layout layout = MakeLayout({{"NAME", 10}, {"CITY", 8}, {"AMOUNT#", 7}});
  std::vector<std::string> records = {
      JoinRecord(layout, {"SMITH", "BOSTON", "  12.50"}),
      JoinRecord(layout, {"  A", "", "0.25"}),
      JoinRecord(layout, {"O\"NEIL", "X, Y", "abc"}),
  };
};

TEST(ExportFormats, MailMerge) {
  Sample s;
  // The blank CITY leaves nothing between its commas, while letters in AMOUNT# still give a bare
  // 0.
  EXPECT_EQ(ExportFile(ExportFormat::kMailMerge, s.layout, s.records, 3),
            Lines({"\"SMITH\",\"BOSTON\",12.5", "\"  A\",,.25", "\"O\"\"NEIL\",\"X, Y\",0"}));
  // The line of the fields SMITH, blanks and 12.50: thirteen characters.
  Layout layout = MakeLayout({{"NAME", 10}, {"CITY", 10}, {"AMOUNT#", 8}});
  EXPECT_EQ(ExportFile(ExportFormat::kMailMerge, layout, {JoinRecord(layout, {"SMITH", "", "12.50"})}, 1),
            "\"SMITH\",,12.5\r\n");
}

TEST(ExportFormats, CellFile) {
  Sample s;
  // 120 is passed for three records, which shows that the last line repeats the argument instead
  // of counting rows; D is the column after the third field. A blank text value keeps its cell,
  // and the quote in O"NEIL stays single here, unlike in the DIF.
  EXPECT_EQ(ExportFile(ExportFormat::kVisiCalc, s.layout, s.records, 120),
            Lines({"/GRM", "/W1", "/GOC", "/GC9",                                          //
                   ">A1:\"NAME", ">B1:\"CITY", ">C1:\"AMOUNT#",                             //
                   ">A2:\"==========", ">B2:\"========", ">C2:\"=======",                   //
                   ">A3:\"SMITH", ">B3:\"BOSTON", ">C3:12.5",                               //
                   ">A4:\"  A", ">B4:\"", ">C4:.25",                                        //
                   ">A5:\"O\"NEIL", ">B5:\"X, Y", ">C5:0",                                  //
                   "/X>A1:>D120:"}));
}

TEST(ExportFormats, Dif) {
  Sample s;
  // The count passed is 0, yet TUPLES says 3: it comes from the records given and leaves out the
  // two heading rows. The heading and ruler of AMOUNT# are string cells; only its values take the
  // numeric form.
  EXPECT_EQ(ExportFile(ExportFormat::kDif, s.layout, s.records, 0),
            Lines({"TABLE", "0,1", "\"\"", "VECTORS", "0,3", "\"\"", "TUPLES", "0,3", "\"\"", "DATA", "0,0", "\"\"",
                   "-1,0", "BOT", "1,0", "\"NAME\"", "1,0", "\"CITY\"", "1,0", "\"AMOUNT#\"",                //
                   "-1,0", "BOT", "1,0", "\"==========\"", "1,0", "\"========\"", "1,0", "\"=======\"",      //
                   "-1,0", "BOT", "1,0", "\"SMITH\"", "1,0", "\"BOSTON\"", "0,12.5", "V",                    //
                   "-1,0", "BOT", "1,0", "\"  A\"", "1,0", "\"\"", "0,.25", "V",                             //
                   "-1,0", "BOT", "1,0", "\"O\"\"NEIL\"", "1,0", "\"X, Y\"", "0,0", "V",                   //
                   "-1,0", "EOD"}));
  // Every quote inside a string cell is doubled, field names included.
  Layout layout = MakeLayout({{"5\"SIZE", 6}});
  // The two quotes in the value become four, inside the pair that encloses the cell.
  EXPECT_EQ(ExportFile(ExportFormat::kDif, layout, {JoinRecord(layout, {"a\"\"b"})}, 0),
            Lines({"TABLE", "0,1", "\"\"", "VECTORS", "0,1", "\"\"", "TUPLES", "0,1", "\"\"", "DATA", "0,0", "\"\"",
                   "-1,0", "BOT", "1,0", "\"5\"\"SIZE\"", "-1,0", "BOT", "1,0", "\"======\"",  //
                   "-1,0", "BOT", "1,0", "\"a\"\"\"\"b\"", "-1,0", "EOD"}));
}

TEST(ExportFormats, Text) {
  Sample s;
  // Nothing is trimmed or reduced to shortest form: 12.50 keeps its last zero and abc stays as
  // typed, where the other formats write 12.5 and 0.
  EXPECT_EQ(ExportFile(ExportFormat::kText, s.layout, s.records, 3),
            Lines({"SMITH     BOSTON    12.50", "  A               0.25   ", "O\"NEIL    X, Y    abc    "}));
}

// A heading row, then the values quoted only where a reader needs it; a
// blank number field is an empty value.
TEST(ExportFormats, Csv) {
  Sample s;
  EXPECT_EQ(ExportFile(ExportFormat::kCsv, s.layout, s.records, 3),
            Lines({"NAME,CITY,AMOUNT#", "SMITH,BOSTON,12.5", "\"  A\",,.25", "\"O\"\"NEIL\",\"X, Y\",0"}));
  Layout layout = MakeLayout({{"NAME, FIRST", 8}, {"SAY", 6}, {"N#", 4}, {"M#", 3}});
  // Trimming comes before the quoting test, so a text value of one blank ends up empty and
  // unquoted. In the number fields a blank gives nothing but the letter "a" gives 0, and 1E3 stops
  // at the E and gives 1. A leading "=" or apostrophe is no reason to quote.
  EXPECT_EQ(ExportFile(ExportFormat::kCsv, layout,
                       {JoinRecord(layout, {"a\rb", "x\ny", "", "-.5"}), JoinRecord(layout, {"=1+1", "'q", "  ", "a"}),
                        JoinRecord(layout, {" ", "\"", "1E3", ".5"})},
                       0),
            Lines({"\"NAME, FIRST\",SAY,N#,M#", "\"a\rb\",\"x\ny\",,-.5", "=1+1,'q,,0", ",\"\"\"\",1,.5"}));
}

TEST(ExportFormats, EmptyDatabase) {
  Sample s;
  struct Case {
    ExportFormat format;
    std::string bytes;
  };
  // Formats without a heading row give zero bytes here. The others keep their headings and closing
  // lines, with a count of 0.
  const Case cases[] = {
      {ExportFormat::kMailMerge, ""},
      {ExportFormat::kText, ""},
      {ExportFormat::kCsv, Lines({"NAME,CITY,AMOUNT#"})},
      {ExportFormat::kVisiCalc,
       Lines({"/GRM", "/W1", "/GOC", "/GC9", ">A1:\"NAME", ">B1:\"CITY", ">C1:\"AMOUNT#", ">A2:\"==========",
              ">B2:\"========", ">C2:\"=======", "/X>A1:>D0:"})},
      {ExportFormat::kDif,
       Lines({"TABLE", "0,1", "\"\"", "VECTORS", "0,3", "\"\"", "TUPLES", "0,0", "\"\"", "DATA", "0,0", "\"\"",
              "-1,0", "BOT", "1,0", "\"NAME\"", "1,0", "\"CITY\"", "1,0", "\"AMOUNT#\"",                //
              "-1,0", "BOT", "1,0", "\"==========\"", "1,0", "\"========\"", "1,0", "\"=======\"",      //
              "-1,0", "EOD"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportFile(c.format, s.layout, {}, 0), c.bytes) << ExportExtension(c.format);
  }
}

// Past the 26th field the cell columns go on AA, AB ...; the last line names
// the column after the last field.
TEST(ExportFormats, CellColumnsPastZ) {
  std::vector<FieldDef> fields;
  for (int i = 1; i <= 28; ++i) fields.push_back({"F" + std::to_string(i), 1});
  Layout layout = MakeLayout(fields);
  // The record is built by hand with a CR after its 28 data characters; the search for >AB3 shows
  // that this CR does not reach the last cell.
  const std::string file = ExportFile(ExportFormat::kVisiCalc, layout, {std::string(28, 'x') + "\r"}, 1);
  // Each piece runs to its CR LF, so a cell with extra characters is not found. AC is column 29,
  // one past the 28 fields.
  for (const char* line : {">Z3:\"x\r\n", ">AA3:\"x\r\n", ">AB3:\"x\r\n", ">AA1:\"F27\r\n", "/X>A1:>AC1:\r\n"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(CellColumn(1), "A");
  EXPECT_EQ(CellColumn(26), "Z");
  // 41 is 26 + 15, and O is the 15th letter.
  EXPECT_EQ(CellColumn(41), "AO");
  EXPECT_EQ(CellColumn(42), "AP");
}

TEST(ExportFormats, FieldValues) {
  Layout layout = MakeLayout({{"T", 6}, {"N#", 8}});
  struct Case {
    const char* record;
    const char* text;
    const char* number;
  };
  // Records are written out raw: the first six characters are T, and N# starts at the seventh. In
  // the last case T is full, so the number follows it with no blank between; it ends at the "a"
  // and loses its leading zero.
  const Case cases[] = {
      {"  A     12.50", "  A", "12.5"},
      {"      letters ", "", "0"},
      {"AB    0.25    ", "AB", ".25"},
      {"x     -3      ", "x", "-3"},
      {"      1E3     ", "", "1"},  // no exponent: the E ends the number
      {"ABCDEF-0.5abc ", "ABCDEF", "-.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportValue(layout, 1, c.record), c.text) << c.record;
    EXPECT_EQ(ExportValue(layout, 2, c.record), c.number) << c.record;
  }
}

}  // namespace
}  // namespace kx
