#include "fix/kx_fix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/field_layout.h"
#include "common/header_file.h"
#include "common/scrambler.h"
#include "platform/fault_injection.h"
#include "platform/file_error.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

using Lines = std::vector<std::string>;

// The lines a run wrote from `first` up to, not including, `last`.
Lines Between(const Lines& lines, const std::string& first, const std::string& last) {
  Lines part;
  bool in = false;
  for (const std::string& line : lines) {
    if (line == last && in) break;
    if (line == first) in = true;
    if (in) part.push_back(line);
  }
  return part;
}

std::string Digits4(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", n);
  return text;
}

// The database of the repair's worked example: R = 100 (fields of 30, 20
// and 49 characters), 50 records written by the main program, its end
// marker "\" and blanks at record 51, and the file padded with NULs to a
// multiple of 128 bytes.
std::string ExampleRecord(int r) {
  std::string record = "NAME" + Digits4(r);
  record.resize(30, ' ');
  record += "CITY" + Digits4(r);
  record.resize(99, ' ');
  return record + "\r";
}

std::string ExampleData() {
  std::string data;
  for (int r = 1; r <= 50; ++r) data += ExampleRecord(r);
  data += "\\" + std::string(99, ' ');
  data.resize(5120, '\0');
  return data;
}

void WriteExample(HeadlessMachine& m, const std::string& data) {
  m.WriteFile("B:CLIENTS.HDR", "NAME\r\n 30\r\nCITY\r\n 20\r\nNOTES\r\n 49\r\n");
  m.WriteFile("B:CLIENTS.DTA", data);
  m.WriteFile("B:CLIENTS.INX", std::string(255, '\\'));
}

TEST(KxFix, TheHealthyExampleNeedsNoFixesAndGetsAPhysicalIndex) {
  HeadlessMachine m;
  WriteExample(m, ExampleData());
  EXPECT_EQ(m.RunLines(KxFix, "b\nclients\n"), 0);

  const Lines expected = {
      "",
      "",
      "\xC9" + std::string(35, '\xCD') + "\xBB",
      "\xBA               KX-FIX              \xBA",
      "\xBA  Data file repair, index rebuild  \xBA",
      "\xC8" + std::string(35, '\xCD') + "\xBC",
      "",
      "",
      std::string(37, '\xB0'),
      "\xB0     This program repairs damaged  \xB0",
      "\xB0  databases.  It removes back-     \xB0",
      "\xB0  slashes when found in the first  \xB0",
      "\xB0  byte of a record.  It puts a     \xB0",
      "\xB0  valid end-of-file back-slash at  \xB0",
      "\xB0  the end of the database.  It     \xB0",
      "\xB0  builds a new index.              \xB0",
      std::string(37, '\xB0'),
      "",
      "Which drive has the Database:b",
      "Enter the database name:clients",
      "",
      "Analyzing B:CLIENTS.HDR...",
      "",
      "Scanning B:CLIENTS.DTA...",
      "No fixes were necessary",
      "Endfile written at # 52",
      "",
      "Building new index...",
      " 50 index records created.",
      "",
      "Index created successfully.",
      "It is in 'physical' sequence,",
      "not in any 'logical' sequence.",
      "",
  };
  EXPECT_EQ(m.line_console.Lines(), expected);
  EXPECT_EQ(m.line_console.clears(), 1);
  EXPECT_FALSE(m.line_console.line_wrap());

  // The data is kept; the proper end marker goes to record 52, over the NULs.
  EXPECT_EQ(m.ReadFile("B:CLIENTS.DTA").substr(0, 5100), ExampleData().substr(0, 5100));
  EXPECT_EQ(m.ReadFile("B:CLIENTS.DTA").substr(5100), "\\\\^" + std::string(97, ' '));

  // 51 entries, the last one the end marker built from record 51.
  std::string index;
  for (int r = 1; r <= 50; ++r) index += "NACI  " + Digits4(r);
  index += "\\     0051";
  EXPECT_EQ(m.ReadFile("B:CLIENTS.INX"), index);
}

TEST(KxFix, ADamagedRecordAnywhereInTheExampleIsRepaired) {
  // Records 49 and 50 lie past the old scan limit of 48: left there, the
  // index would stop at them and hide every record behind.
  for (int damaged : {7, 48, 49, 50}) {
    SCOPED_TRACE(damaged);
    HeadlessMachine m;
    std::string data = ExampleData();
    data[static_cast<size_t>(damaged - 1) * 100] = '\\';
    WriteExample(m, data);
    EXPECT_EQ(m.RunLines(KxFix, "B\nCLIENTS\n"), 0);
    const Lines scan = {"Scanning B:CLIENTS.DTA...",
                        "   Fixed a record at # " + std::to_string(damaged),
                        "Endfile written at # 52",
                        "",
                        "The repaired records now have an '@' as",
                        "    their first character.",
                        ""};
    const Lines lines = m.line_console.Lines();
    EXPECT_EQ(Between(lines, "Scanning B:CLIENTS.DTA...", "Building new index..."), scan);
    EXPECT_EQ(Between(lines, " 50 index records created.", ""), Lines{" 50 index records created."});

    const std::string dta = m.ReadFile("B:CLIENTS.DTA");
    std::string repaired = ExampleRecord(damaged);
    repaired[0] = '@';
    EXPECT_EQ(dta.substr(static_cast<size_t>(damaged - 1) * 100, 100), repaired);
    const std::string inx = m.ReadFile("B:CLIENTS.INX");
    ASSERT_EQ(inx.size(), 51u * 10);
    EXPECT_EQ(inx.substr(static_cast<size_t>(damaged - 1) * 10, 10), "@ACI  " + Digits4(damaged));
    EXPECT_EQ(inx.substr(490, 10), damaged == 50 ? "@ACI  0050" : "NACI  0050") << "the records behind it are listed";
  }
}

TEST(KxFix, AProperEndMarkerWithinTheDataEndsTheScan) {
  // A copy's end marker "\\^" at record 31: no end marker is written and the
  // index ends there, although records follow it in the file.
  HeadlessMachine m;
  std::string data = ExampleData();
  data.replace(30 * 100, 100, "\\\\^" + std::string(97, ' '));
  WriteExample(m, data);
  EXPECT_EQ(m.RunLines(KxFix, "B\nCLIENTS\n"), 0);
  const Lines lines = m.line_console.Lines();
  EXPECT_EQ(Between(lines, "Scanning B:CLIENTS.DTA...", "Building new index..."),
            (Lines{"Scanning B:CLIENTS.DTA...", ""}));
  EXPECT_EQ(Between(lines, " 30 index records created.", ""), Lines{" 30 index records created."});
  EXPECT_EQ(m.ReadFile("B:CLIENTS.DTA"), data);
  const std::string inx = m.ReadFile("B:CLIENTS.INX");
  EXPECT_EQ(inx.size(), 31u * 10);
  EXPECT_EQ(inx.substr(300), "\\\\    0031");
}

// A small database A:SHOP: NAME of 6 characters and a one-character field
// X, so records are 8 bytes ("ADAMS A\r") and entries 8 ("ADA 0001").
std::string Shop(const std::string& name, char x) {
  std::string record = name;
  record.resize(6, ' ');
  return record + x + "\r";
}
const std::string kShopEnd = "\\       ";     // the main program's end marker
const std::string kProperEnd = "\\\\^     ";  // the repair's

TEST(KxFix, DamageCases) {
  struct Case {
    const char* what;
    std::string data;
    std::string repaired;  // the data file afterwards
    Lines scan;            // the lines from the scan up to the index
    std::string index;
  };
  const std::string deleted = "///////\r";
  const Case cases[] = {
      {"a damaged last record before the end marker", Shop("AB", 'A') + Shop("\\CD", 'B') + kShopEnd,
       Shop("AB", 'A') + Shop("@CD", 'B') + kShopEnd + kProperEnd,
       {"   Fixed a record at # 2", "Endfile written at # 4", "", "The repaired records now have an '@' as",
        "    their first character."},
       "ABA 0001@CB 0002\\   0003"},
      {"damage among the last three records of a padded file",
       Shop("AB", 'A') + Shop("CD", 'B') + Shop("\\EF", 'C') + Shop("GH", 'D') + kShopEnd + std::string(88, '\0'),
       Shop("AB", 'A') + Shop("CD", 'B') + Shop("@EF", 'C') + Shop("GH", 'D') + kShopEnd + std::string(88, '\0') +
           kProperEnd,
       {"   Fixed a record at # 3", "Endfile written at # 17", "", "The repaired records now have an '@' as",
        "    their first character."},
       "ABA 0001CDB 0002@EC 0003GHD 0004\\   0005"},
      {"a stale end marker between live records", Shop("AB", 'A') + kShopEnd + Shop("CD", 'B') + kShopEnd,
       Shop("AB", 'A') + "@       " + Shop("CD", 'B') + kShopEnd + kProperEnd,
       {"   Fixed a record at # 2", "Endfile written at # 5", "", "The repaired records now have an '@' as",
        "    their first character."},
       "ABA 0001@   0002CDB 0003\\   0004"},
      {"an add cut short: two end markers", Shop("AB", 'A') + kShopEnd + kShopEnd,
       Shop("AB", 'A') + kShopEnd + kShopEnd + kProperEnd, {"No fixes were necessary", "Endfile written at # 4"},
       "ABA 0001\\   0002"},
      {"a deleted record stays deleted", Shop("AB", 'A') + deleted + kShopEnd,
       Shop("AB", 'A') + deleted + kShopEnd + kProperEnd, {"No fixes were necessary", "Endfile written at # 4"},
       "ABA 0001/// 0002\\   0003"},
      {"no end marker at all", Shop("AB", 'A') + Shop("CD", 'B'), Shop("AB", 'A') + Shop("CD", 'B') + kProperEnd,
       {"No fixes were necessary", "Endfile written at # 3"}, "ABA 0001CDB 0002\\\\  0003"},
      {"a record of a backslash and a carriage return is damaged", Shop("\\", ' '),
       "@      \r" + kProperEnd,
       {"   Fixed a record at # 1", "Endfile written at # 2", "", "The repaired records now have an '@' as",
        "    their first character."},
       "@   0001\\\\  0002"},
      {"an empty data file", "", kProperEnd, {"No fixes were necessary", "Endfile written at # 1"}, "\\\\  0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    m.WriteFile("A:SHOP.HDR", "NAME\r\n 6\r\nX\r\n 1\r\n");
    m.WriteFile("A:SHOP.DTA", c.data);
    m.WriteFile("A:SHOP.INX", std::string(255, '\\'));
    EXPECT_EQ(m.RunLines(KxFix, "a\nshop\n"), 0);
    Lines scan = Between(m.line_console.Lines(), "Scanning A:SHOP.DTA...", "Building new index...");
    ASSERT_GE(scan.size(), 2u);
    EXPECT_EQ(Lines(scan.begin() + 1, scan.end() - 1), c.scan);
    EXPECT_EQ(m.ReadFile("A:SHOP.DTA"), c.repaired);
    EXPECT_EQ(m.ReadFile("A:SHOP.INX"), c.index);
  }
}

TEST(KxFix, AMissingDataFileGetsAnEndMarkerAndAnEmptyIndex) {
  HeadlessMachine m;
  m.WriteFile("A:SHOP.HDR", "NAME\r\n 6\r\nX\r\n 1\r\n");
  EXPECT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 0);
  EXPECT_EQ(m.ReadFile("A:SHOP.DTA"), kProperEnd);
  EXPECT_EQ(m.ReadFile("A:SHOP.INX"), "\\\\  0001");
  const Lines lines = m.line_console.Lines();
  EXPECT_EQ(Between(lines, " 0 index records created.", ""), Lines{" 0 index records created."});
}

}  // namespace
}  // namespace kx
