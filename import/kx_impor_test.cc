/*
 * Runs KxImpor on a HeadlessMachine, where drives, console and keyboard are held by the test. The
 * answers go in as one string, a line for each question, and the tests compare the exit code, the
 * console lines and the exact bytes of the data and index files. Most expected bytes follow from
 * the field lengths: a record is their sum plus a carriage return, and an end record of the same
 * length, a backslash and blanks, closes the data. The fixtures prepare an open database with one
 * record and a coded one without data; tests that need another starting state build their own
 * machine.
 */
#include "import/kx_impor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/database/header_file.h"
#include "common/database/record_file.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

using Lines = std::vector<std::string>;

// 8 + 12 + 6 characters and a carriage return make the 27 bytes used as record length below. The
// "#" at the end of AMOUNT# marks a numeric field.
const std::vector<FieldDef> kFields = {{"NAME", 8}, {"CITY", 12}, {"AMOUNT#", 6}};

class KxImporTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database starts with one record, so a test can tell whether an import replaced it or a
    // failed one left it alone.
    WriteSampleDatabase(m_, "A:CLIENTS", kFields, {{"JONES", "AUSTIN", "5"}});
    // The bytes are kept before any run, as the measure for "unchanged".
    old_data_ = m_.ReadFile("A:CLIENTS.DTA");
    old_index_ = m_.ReadFile("A:CLIENTS.INX");
  }

  // The lines after the last one that starts with `from`.
  Lines LinesFrom(const std::string& from) const {
    Lines all = m_.line_console.Lines();
    size_t i = all.size();
    while (i > 0 && all[i - 1].rfind(from, 0) != 0) --i;
    // The loop leaves i one past the match, so i - 1 makes the matching line itself the first one
    // returned. Without a match i is 0 and the result is empty.
    return Lines(all.begin() + static_cast<long>(i == 0 ? all.size() : i - 1), all.end());
  }
  // Compares whole files, so a change to the end record or to the filling of the index counts as
  // well.
  void ExpectUnchanged() const {
    EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), old_data_);
    EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), old_index_);
  }

  HeadlessMachine m_;
  std::string old_data_;
  std::string old_index_;
};

TEST_F(KxImporTest, ImportsAMailMergeFile) {
  // Covers a comma inside quotes, a doubled quotation mark that stands for one, and an empty value
  // between two commas.
  m_.WriteFile("B:NAMES.WS", "\"SMITH\",\"BOSTON, MA\",12.5\r\n\"O\"\"NEIL\",,-3\r\n");
  EXPECT_EQ(m_.RunLines(KxImpor, "b\nnames.ws\na\nclients\n1\n"), 0);
  // The whole dialogue in order, with each answer echoed after its question. The frame is made of
  // code page 437 bytes. No question about adding or replacing appears here, although the database
  // holds a record.
  const Lines expected = {
      "\xC9" + std::string(35, '\xCD') + "\xBB",
      "\xBA             KX-IMPOR              \xBA",
      "\xBA      Fills a database from a      \xBA",
      "\xBA   mail-merge, text or DIF file    \xBA",
      "\xC8" + std::string(35, '\xCD') + "\xBC",
      "",
      "Which drive has the input file:b",
      "What's the input file name:names.ws",
      "",
      "Which drive has database definition:a",
      "What's the database name:clients",
      "",
      "Checking the database header file...",
      "O.K.",
      "",
      "",
      "1) Mailmerge.    (commas & quotes)",
      "2) Text editor.  (fixed length, cr)",
      "3) DIF.          (visicalc, etc.)",
      "4) CSV.          (heading row, commas)",
      "",
      "What is the format",
      "  of the input file? (1,2,3,4):1",
      "",
      "Processing the data...",
      "",
      "File B:NAMES.WS",
      "successfully imported into ",
      "database A:CLIENTS",
      "",
      "Records imported: 2",
      "",
  };
  EXPECT_EQ(m_.line_console.Lines(), expected);
  EXPECT_EQ(m_.line_console.clears(), 1);
  EXPECT_FALSE(m_.line_console.line_wrap());
  // JONES is gone: this run replaces the records. The empty city becomes 12 blanks.
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), "SMITH   BOSTON, MA  12.5  \r"
                                          "O\"NEIL              -3    \r"
                                          "\\" + std::string(26, ' '));
  // An entry is two characters of each of the three fields and a four-digit record number: SM, BO,
  // 12, 0001. The empty city adds two blanks to the second entry, and a backslash with 9 blanks
  // ends the index.
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), "SMBO120001O\"  -30002\\         ");
}

TEST_F(KxImporTest, TextAndDifFiles) {
  struct Case {
    const char* format;
    std::string bytes;
    std::string data;
  };
  // A text line is cut by column, so 12.50 keeps its zero. The short line "/X" ends in a bare line
  // feed, is filled with blanks to 26 characters, and has its leading slash stored as "@". In the
  // DIF case the number is stored with a blank before it.
  const Case cases[] = {
      {"2", "SMITH   BOSTON      12.50 \r\n/X\n", "SMITH   BOSTON      12.50 \r@X" + std::string(24, ' ') + "\r"},
      // The file's heading tuples are records like any other (this one ends
      // before the number field); a number keeps its decimals, and the file
      // may end without "EOD".
      {"3",
       "TABLE\n0,1\n\"\"\nVECTORS\n0,3\n\"\"\nTUPLES\n0,1\n\"\"\nDATA\n0,0\n\"\"\n"
       "-1,0\nBOT\n1,0\n\"NAME\"\n1,0\n\"CITY\"\n"
       "-1,0\nBOT\n1,0\n\"SMITH\"\n1,0\n\"BOSTON, MA\"\n0,12.5\nV\n",
       "NAME    CITY              \rSMITH   BOSTON, MA   12.5 \r"},
  };
  // Each format gets a new machine with an empty database, so the expected data holds nothing from
  // the case before.
  for (const Case& c : cases) {
    HeadlessMachine m;
    WriteSampleDatabase(m, "A:CLIENTS", kFields, {});
    m.WriteFile("B:IN.TXT", c.bytes);
    EXPECT_EQ(m.RunLines(KxImpor, std::string("b\nin.txt\na\nclients\n") + c.format + "\n"), 0) << c.format;
    // Both cases expect 54 bytes, 54 / 27 = 2 records.
    const int records = static_cast<int>(c.data.size() / 27);
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), c.data + "\\" + std::string(26, ' ')) << c.format;
    EXPECT_EQ(m.line_console.Lines()[30], "Records imported: " + std::to_string(records)) << c.format;
  }
}

TEST_F(KxImporTest, FormatAskedAgainUntilOneToFour) {
  m_.WriteFile("B:IN.TXT", "SMITH\r\n");
  // 5, x and an empty line are refused, and " 2 " is taken despite its blanks.
  EXPECT_EQ(m_.RunLines(KxImpor, "B\nIN.TXT\nA\nCLIENTS\n5\nx\n\n 2 \n"), 0);
  // Only the second line of the question is repeated, and each refused answer stays on its line.
  EXPECT_EQ(LinesFrom("What is the format"),
            (Lines{"What is the format", "  of the input file? (1,2,3,4):5", "  of the input file? (1,2,3,4):x",
                   "  of the input file? (1,2,3,4):", "  of the input file? (1,2,3,4): 2 ", "",
                   "Processing the data...", "", "File B:IN.TXT", "successfully imported into ",
                   "database A:CLIENTS", "", "Records imported: 1", ""}));
}

// Every failure before the import ends the program with one line, and
// nothing of the database is written.
TEST_F(KxImporTest, FailuresEndWithOneLine) {
  struct Case {
    const char* what;
    // No value leaves the sample header in place, while an empty string writes an empty header
    // file; the two are different cases.
    std::optional<std::string> header;  // written over A:CLIENTS.HDR
    std::string input;
    std::string last_line;
  };
  // Each input stops at the answer that should fail, so a check made later than that would end in
  // "No answer" instead of the expected line.
  const Case cases[] = {
      {"missing input file", {}, "b\nnone.txt\n", "B:NONE.TXT: File Not Found"},
      {"drive not ready", {}, "c\nin.txt\n", "C:IN.TXT: Disk Not Ready"},
      {"bad file name", {}, "b\nin.toolong\n", "B:IN.TOOLONG: File name Bad"},
      {"no such database", {}, "b\nin.txt\na\nothers\n", "A:OTHERS.HDR: File Not Found"},
      {"bad database name", {}, "b\nin.txt\na\nclient.s\n", "A:CLIENT.S: File name Bad"},
      {"header with a length of 0", "NAME\r\n 0\r\n", "b\nin.txt\na\nclients\n",
       "A:CLIENTS.HDR is damaged: its field lengths are not 1 to 65."},
      {"empty header", "", "b\nin.txt\na\nclients\n", "A:CLIENTS.HDR is damaged: it defines no field."},
      {"42 fields", [] {
         std::string h;
         // 42 fields are one more than the 41 allowed, and each has a valid length of 1, so only
         // their number can be refused.
         for (int i = 0; i < 42; ++i) h += "F\r\n 1\r\n";
         return h;
       }(),
       "b\nin.txt\na\nclients\n", "A:CLIENTS.HDR is damaged: it defines more than 41 fields."},
      {"input ends at a question", {}, "b\nin.txt\na\n", "No answer: nothing was imported."},
      {"input ends at the format", {}, "b\nin.txt\na\nclients\n7\n", "No answer: nothing was imported."},
  };
  // Some cases overwrite the header, so each has its own machine. The bytes kept by the fixture
  // still serve for comparison because the same sample record is written.
  for (const Case& c : cases) {
    HeadlessMachine m;
    WriteSampleDatabase(m, "A:CLIENTS", kFields, {{"JONES", "AUSTIN", "5"}});
    if (c.header) m.WriteFile("A:CLIENTS.HDR", *c.header);
    m.WriteFile("B:IN.TXT", "SMITH\r\n");
    EXPECT_EQ(m.RunLines(KxImpor, c.input), 1) << c.what;
    EXPECT_EQ(m.line_console.Lines().back(), c.last_line) << c.what;
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), old_data_) << c.what;
    EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), old_index_) << c.what;
  }
}

TEST_F(KxImporTest, FailuresDuringTheImportSayTheDatabaseIsUnchanged) {
  struct Case {
    const char* format;
    std::string bytes;
    std::string last_line;
  };
  std::string many;
  // Counting from 0 to 9999 gives 10000 lines, one more than a database may hold.
  for (int i = 0; i <= 9999; ++i) many += "X\r\n";
  const Case cases[] = {
      {"3", "-1,0\nBOT\n1,0\n\"SMITH\"\n1,0\n",
       "B:IN.TXT ends inside a tuple; nothing was imported, A:CLIENTS is unchanged."},
      {"2", many, "B:IN.TXT holds more than 9999 records; nothing was imported, A:CLIENTS is unchanged."},
  };
  // The cases share one machine, which works only because a failed import leaves the database as
  // it was.
  for (const Case& c : cases) {
    m_.WriteFile("B:IN.TXT", c.bytes);
    EXPECT_EQ(m_.RunLines(KxImpor, std::string("b\nin.txt\na\nclients\n") + c.format + "\n"), 1);
    EXPECT_EQ(m_.line_console.Lines().back(), c.last_line);
    ExpectUnchanged();
  }
}

// A DIF file of one tuple: a number cell for each value given.
std::string DifNumbers(const std::vector<std::string>& numbers) {
  std::string dif = "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n";
  // A number cell takes two lines: type 0 with the value, then V.
  for (const std::string& n : numbers) dif += "0," + n + "\nV\n";
  return dif + "-1,0\nEOD\n";
}

TEST(KxImporNumbers, DecimalsAreRoundedToFitTheirField) {
  const std::vector<FieldDef> fields = {{"NAME", 4}, {"AMOUNT#", 9}, {"SHORT#", 4}};
  struct Case {
    const char* format;
    std::string input;
    std::string record;  // the fields, without the carriage return
  };
  // In the first case 1234567.8 with its leading blank needs 10 characters, so AMOUNT# gets
  // 1234568, and 1.25 becomes 1.3 in SHORT#. In the third, 9.996 rounds up to 10.00 and is stored
  // as "10", without the zeros.
  const Case cases[] = {
      {"3", DifNumbers({"1", "1234567.8", "1.25"}), " 1   1234568  1.3"},
      // A DIF cell may carry an exponent; a whole number gives up its blank.
      {"3", DifNumbers({"2E3", "-1234.5678", "-.456"}), "2000-1234.568-.46"},
      {"1", "X,1234567.891,9.996\r\n", "X   1234567.910  "},
      // A value that fits stays as it is; a text field is cut as ever, and
      // so is a typed value that is no plain number.
      {"1", "LONGER,12.50,ddeee\r\n", "LONG12.50    ddee"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    HeadlessMachine m;
    WriteSampleDatabase(m, "A:CLIENTS", fields, {});
    m.WriteFile("B:IN.TXT", c.input);
    EXPECT_EQ(m.RunLines(KxImpor, std::string("b\nin.txt\na\nclients\n") + c.format + "\n"), 0)
        << m.line_console.transcript();
    // 4 + 9 + 4 characters and the carriage return make 18 bytes, hence 17 blanks after the
    // closing backslash.
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), c.record + "\r\\" + std::string(17, ' '));
  }
}

// A number whose whole part cannot fit its field stops the import, naming
// the line, and the database keeps its records.
TEST(KxImporNumbers, ANumberThatCannotFitStopsTheImport) {
  const std::vector<FieldDef> fields = {{"NAME", 4}, {"NUM#", 8}};
  const std::string dif_start = "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n-1,0\nBOT\n1,0\n\"A\"\n0,1.5\nV\n-1,0\nBOT\n1,0\n\"B\"\n";
  struct Case {
    const char* format;
    std::string input;
    std::string message;
  };
  // The sign counts: -12345678 needs 9 characters and NUM# has 8. A DIF number is checked even in
  // a text field, as NAME shows. The message repeats the value as the file has it, also for 1e999,
  // which is beyond the range of a double.
  const Case cases[] = {
      {"3", dif_start + "0,123456789012\nV\n-1,0\nEOD\n", "Line 17 of B:IN.TXT: 123456789012 does not fit NUM# (8 characters)"},
      {"3", dif_start + "0,1e999\nV\n-1,0\nEOD\n", "Line 17 of B:IN.TXT: 1e999 does not fit NUM# (8 characters)"},
      {"3", dif_start + "0,-1e300\nV\n-1,0\nEOD\n", "Line 17 of B:IN.TXT: -1e300 does not fit NUM# (8 characters)"},
      {"3", "-1,0\nBOT\n0,99999999.5\nV\n0,1\nV\n", "Line 3 of B:IN.TXT: 99999999.5 does not fit NAME (4 characters)"},
      {"1", "A,1.5\r\nB,123456789\r\n", "Line 2 of B:IN.TXT: 123456789 does not fit NUM# (8 characters)"},
      {"1", "A,-12345678.9 \r\n", "Line 1 of B:IN.TXT: -12345678.9 does not fit NUM# (8 characters)"},
      // Text that is no number stops the import as well.
      {"1", "A,1.5\r\nB,123456789 pounds\r\n", "Line 2 of B:IN.TXT: NUM# '123456789 pounds' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    HeadlessMachine m;
    WriteSampleDatabase(m, "A:CLIENTS", fields, {{"OLD", "1"}});
    const std::string data = m.ReadFile("A:CLIENTS.DTA"), index = m.ReadFile("A:CLIENTS.INX");
    m.WriteFile("B:IN.TXT", c.input);
    EXPECT_EQ(m.RunLines(KxImpor, std::string("b\nin.txt\na\nclients\n") + c.format + "\n"), 1);
    EXPECT_EQ(m.line_console.Lines().back(), c.message + "; nothing was imported, A:CLIENTS is unchanged.");
    EXPECT_EQ(m.ReadFile("A:CLIENTS.DTA"), data);
    EXPECT_EQ(m.ReadFile("A:CLIENTS.INX"), index);
  }
}

// A database protected by the code OPEN, with a header and an index of backslashes but no data
// file, so the existence of A:PAY!.DTA shows whether an import wrote anything.
class ProtectedImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_.WriteFile("A:PAY!.HDR", FormatHeader(kFields, DeriveKey("OPEN")));
    m_.WriteFile("A:PAY!.INX", std::string(255, '\\'));
    m_.WriteFile("B:IN.WS", "\"SMITH\",\"BOSTON\",12.5\r\n");
  }
  HeadlessMachine m_;
};

TEST_F(ProtectedImportTest, RightCodeStoresScrambledRecordsThatReadBackPlain) {
  EXPECT_EQ(m_.RunLines(KxImpor, "b\nin.ws\na\npay!\nOPEN\n1\n"), 0);
  EXPECT_EQ(m_.line_console.Lines()[13], std::string(65, '.') + "Access code:....");
  EXPECT_EQ(m_.line_console.Lines()[14], "O.K.");
  EXPECT_EQ(m_.line_console.transcript().find("OPEN"), std::string::npos) << "the code is never shown";
  RecordFile data;
  data.Open(m_.drives, "A:PAY!", ".DTA", 27, DeriveKey("OPEN"));
  EXPECT_EQ(data.Read(1), "SMITH   BOSTON      12.5  \r");
  // The first 27 bytes on disk must differ from the record as read with the key, or it would have
  // been stored in plain form.
  EXPECT_NE(m_.ReadFile("A:PAY!.DTA").substr(0, 27), data.Read(1));
}

TEST_F(ProtectedImportTest, WrongCodeEndsBeforeAnythingIsWritten) {
  // The format answer is supplied as well, so the run fails on the code and not for want of input.
  EXPECT_EQ(m_.RunLines(KxImpor, "b\nin.ws\na\npay!\nSHUT\n1\n"), 1);
  EXPECT_EQ(m_.line_console.Lines().back(), "The access code does not open A:PAY!.");
  EXPECT_FALSE(m_.FileExists("A:PAY!.DTA"));
  EXPECT_EQ(m_.ReadFile("A:PAY!.INX"), std::string(255, '\\'));
}

}  // namespace
}  // namespace kx
