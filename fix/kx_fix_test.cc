#include "fix/kx_fix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/database/field_layout.h"
#include "common/database/header_file.h"
#include "common/database/record_file.h"
#include "common/database/scrambler.h"
#include "common/database/open_database.h"
#include "fix/fix_test_fixture.h"
#include "fix/repair_scan.h"
#include "platform/files/fault_injection.h"
#include "platform/run_cleanup.h"
#include "platform/files/file_error.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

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
      "Endfile written at # 51",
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

  // The data is kept; the main program's end marker at record 51 becomes
  // the proper one, and the NULs behind it stay.
  std::string repaired = ExampleData();
  repaired.replace(5000, 100, "\\\\^" + std::string(97, ' '));
  EXPECT_EQ(m.ReadFile("B:CLIENTS.DTA"), repaired);

  // 51 entries, the last one the end marker built from record 51.
  std::string index;
  for (int r = 1; r <= 50; ++r) index += "NACI  " + Digits4(r);
  index += "\\\\    0051";
  EXPECT_EQ(m.ReadFile("B:CLIENTS.INX"), index);
}

TEST(KxFix, ADamagedRecordAnywhereInTheExampleIsRepaired) {
  // The last records of the file are scanned like the first: a damaged one
  // left there would end the index and hide every record behind it.
  for (int damaged : {7, 48, 49, 50}) {
    SCOPED_TRACE(damaged);
    HeadlessMachine m;
    std::string data = ExampleData();
    data[static_cast<size_t>(damaged - 1) * 100] = '\\';
    WriteExample(m, data);
    EXPECT_EQ(m.RunLines(KxFix, "B\nCLIENTS\n"), 0);
    const Lines scan = {"Scanning B:CLIENTS.DTA...",
                        "   Fixed a record at # " + std::to_string(damaged),
                        "Endfile written at # 51",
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
       Shop("AB", 'A') + Shop("@CD", 'B') + kProperEnd,
       {"   Fixed a record at # 2", "Endfile written at # 3", "", "The repaired records now have an '@' as",
        "    their first character."},
       "ABA 0001@CB 0002\\\\  0003"},
      {"damage among the last three records of a padded file",
       Shop("AB", 'A') + Shop("CD", 'B') + Shop("\\EF", 'C') + Shop("GH", 'D') + kShopEnd + std::string(88, '\0'),
       Shop("AB", 'A') + Shop("CD", 'B') + Shop("@EF", 'C') + Shop("GH", 'D') + kProperEnd + std::string(88, '\0'),
       {"   Fixed a record at # 3", "Endfile written at # 5", "", "The repaired records now have an '@' as",
        "    their first character."},
       "ABA 0001CDB 0002@EC 0003GHD 0004\\\\  0005"},
      {"a stale end marker between live records", Shop("AB", 'A') + kShopEnd + Shop("CD", 'B') + kShopEnd,
       Shop("AB", 'A') + "@       " + Shop("CD", 'B') + kProperEnd,
       {"   Fixed a record at # 2", "Endfile written at # 4", "", "The repaired records now have an '@' as",
        "    their first character."},
       "ABA 0001@   0002CDB 0003\\\\  0004"},
      {"an add cut short: two end markers", Shop("AB", 'A') + kShopEnd + kShopEnd,
       Shop("AB", 'A') + kProperEnd + kShopEnd, {"No fixes were necessary", "Endfile written at # 2"},
       "ABA 0001\\\\  0002"},
      {"a tail of end-of-data bytes after the end marker",
       Shop("AB", 'A') + kShopEnd + "\\\\^ \r\n\\ " + "^^^^^^^^" + std::string(3, '\0') + "\\\r\n",
       Shop("AB", 'A') + kProperEnd + "\\\\^ \r\n\\ " + "^^^^^^^^" + std::string(3, '\0') + "\\\r\n",
       {"No fixes were necessary", "Endfile written at # 2"}, "ABA 0001\\\\  0002"},
      {"a deleted record stays deleted", Shop("AB", 'A') + deleted + kShopEnd,
       Shop("AB", 'A') + deleted + kProperEnd, {"No fixes were necessary", "Endfile written at # 3"},
       "ABA 0001/// 0002\\\\  0003"},
      {"no end marker at all", Shop("AB", 'A') + Shop("CD", 'B'), Shop("AB", 'A') + Shop("CD", 'B') + kProperEnd,
       {"No fixes were necessary", "Endfile written at # 3"}, "ABA 0001CDB 0002\\\\  0003"},
      {"a backslash, blanks and a carriage return end the data", Shop("\\", ' '), kProperEnd,
       {"No fixes were necessary", "Endfile written at # 1"}, "\\\\  0001"},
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

    // The repair converges: a second run finds its own end marker.
    const size_t first_run = m.line_console.Lines().size();
    EXPECT_EQ(m.RunLines(KxFix, "a\nshop\n"), 0);
    const Lines all = m.line_console.Lines();
    scan = Between(Lines(all.begin() + static_cast<long>(first_run), all.end()), "Scanning A:SHOP.DTA...",
                   "Building new index...");
    EXPECT_EQ(scan, (Lines{"Scanning A:SHOP.DTA...", ""}));
    EXPECT_EQ(m.ReadFile("A:SHOP.DTA"), c.repaired);
    EXPECT_EQ(m.ReadFile("A:SHOP.INX"), c.index);
  }
}

TEST(KxFix, RecordsOfTwoBytesKeepTheirEndMarkersOverRepeatedRuns) {
  // One field of one character: the proper end marker is cut to "\\", which
  // a second run must take for an end marker, not for a damaged record.
  HeadlessMachine m;
  m.WriteFile("A:ONE.HDR", "X\r\n 1\r\n");
  m.WriteFile("A:ONE.DTA", "A\rB\r\\ ");
  for (int run = 1; run <= 3; ++run) {
    EXPECT_EQ(m.RunLines(KxFix, "A\nONE\n"), 0);
    EXPECT_EQ(m.ReadFile("A:ONE.DTA"), "A\rB\r\\\\");
    EXPECT_EQ(m.ReadFile("A:ONE.INX"), "A 0001B 0002\\ 0003");
  }
  EXPECT_EQ(m.line_console.transcript().find("Fixed"), std::string::npos);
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

// Records scrambled each at its own number, as a protected database stores them.
std::string Scrambled(const std::vector<std::string>& texts, const ScrambleKey& key) {
  std::string file;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string text = texts[i];
    Scramble(text, static_cast<uint16_t>(i + 1), key);
    file += text;
  }
  return file;
}

TEST(KxFix, AProtectedDatabaseIsRepairedScrambledAtEveryNumber) {
  const ScrambleKey key = DeriveKey("Key-9");
  HeadlessMachine m;
  m.WriteFile("A:SAFE!.HDR", FormatHeader({{"NAME", 6}, {"X", 1}}, key));
  m.WriteFile("A:SAFE!.DTA", Scrambled({Shop("AB", 'A'), Shop("\\CD", 'B'), Shop("EF", 'C'), kShopEnd}, key));
  m.WriteFile("A:SAFE!.INX", Scrambled({std::string(8, '\\')}, key));
  EXPECT_EQ(m.RunLines(KxFix, "A\nsafe!\nKey-9\n"), 0);
  EXPECT_EQ(Between(m.line_console.Lines(), "   Fixed a record at # 2", "Endfile written at # 4"),
            Lines{"   Fixed a record at # 2"});
  EXPECT_EQ(m.ReadFile("A:SAFE!.DTA"),
            Scrambled({Shop("AB", 'A'), Shop("@CD", 'B'), Shop("EF", 'C'), kProperEnd}, key));
  EXPECT_EQ(m.ReadFile("A:SAFE!.INX"), Scrambled({"ABA 0001", "@CB 0002", "EFC 0003", "\\\\  0004"}, key));
  EXPECT_EQ(m.ReadFile("A:SAFE!.DTA").find("CD"), std::string::npos) << "nothing stored in the clear";
}

TEST(KxFix, StopsWithoutWritingAnything) {
  struct Case {
    const char* what;
    const char* answers;
    std::string last_line;
    int beeps;
  };
  const Case cases[] = {
      {"a wrong access code", "A\nSAFE!\nKey-8\n", "\aSecurity code incorrect.", 1},
      {"a drive that is not ready", "C\nSAFE!\n", "Drive C: is not ready.", 0},
      {"a drive outside A to H", "Z\nSAFE!\n", "Drive Z: is not ready.", 0},
      {"no drive", "\nSAFE!\n", "No drive was named.", 0},
      {"a missing header", "B\nSAFE!\nKey-9\n", "There is no database B:SAFE! (B:SAFE!.HDR was not found).", 0},
      {"a name that is no database name", "A\n../SAFE!\n", "A database name is 1 to 8 letters, digits or \"!\".", 0},
      {"the input ends at the name", "A\n", "Enter the database name:", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScrambleKey key = DeriveKey("Key-9");
    HeadlessMachine m;
    m.WriteFile("A:SAFE!.HDR", FormatHeader({{"NAME", 6}, {"X", 1}}, key));
    m.WriteFile("A:SAFE!.DTA", Scrambled({Shop("AB", 'A'), Shop("\\CD", 'B'), kShopEnd}, key));
    m.WriteFile("A:SAFE!.INX", Scrambled({"ABA 0001", "\\\\\\\\\\\\\\\\"}, key));
    const auto before = Folder(m, 'A');
    EXPECT_EQ(m.RunLines(KxFix, c.answers), 1);
    EXPECT_EQ(m.line_console.Lines().back(), c.last_line);
    EXPECT_EQ(m.line_console.beeps(), c.beeps);
    EXPECT_EQ(Folder(m, 'A'), before);
    EXPECT_TRUE(std::filesystem::is_empty(m.DrivePath('B')));
  }
}

TEST(KxFix, HeadersThatCannotBeReadAreNamed) {
  struct Case {
    std::string header;
    std::string last_line;
    int beeps;
  };
  std::string many;
  for (int i = 0; i < 42; ++i) many += "F\r\n 1\r\n";
  const Case cases[] = {
      {"NAME\r\n 66\r\n", "\aSecurity code incorrect.", 1},
      {"", "A:SHOP.HDR is damaged: it defines no field.", 0},
      {many, "A:SHOP.HDR is damaged: it defines more than 41 fields.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_line);
    HeadlessMachine m;
    m.WriteFile("A:SHOP.HDR", c.header);
    EXPECT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 1);
    EXPECT_EQ(m.line_console.Lines().back(), c.last_line);
    EXPECT_EQ(m.line_console.beeps(), c.beeps);
    EXPECT_FALSE(m.FileExists("A:SHOP.DTA"));
    EXPECT_FALSE(m.FileExists("A:SHOP.INX"));
  }
}

TEST(KxFix, AnIndexNumbersAtMost9999Records) {
  std::string full;
  for (int r = 1; r <= 9999; ++r) full += Shop("R" + Digits4(r), 'A');
  {
    HeadlessMachine m;
    m.WriteFile("A:SHOP.HDR", "NAME\r\n 6\r\nX\r\n 1\r\n");
    m.WriteFile("A:SHOP.DTA", full + kShopEnd);
    EXPECT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 0);
    const std::string inx = m.ReadFile("A:SHOP.INX");
    ASSERT_EQ(inx.size(), 10000u * 8);
    EXPECT_EQ(inx.substr(9998 * 8), "R9A 9999\\\\  0000");
    EXPECT_EQ(Between(m.line_console.Lines(), " 9999 index records created.", ""),
              Lines{" 9999 index records created."});
  }
  // One more record, before an end marker or with none, is refused whole.
  for (const std::string& tail : {Shop("MORE", 'A') + kShopEnd, Shop("MORE", 'A')}) {
    HeadlessMachine m;
    m.WriteFile("A:SHOP.HDR", "NAME\r\n 6\r\nX\r\n 1\r\n");
    m.WriteFile("A:SHOP.DTA", full + tail);
    m.WriteFile("A:SHOP.INX", "old");
    EXPECT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 1);
    EXPECT_EQ(m.line_console.Lines().back(),
              "The data holds more than 9999 records, more than an index can number. Nothing was changed.");
    EXPECT_EQ(m.ReadFile("A:SHOP.DTA"), full + tail);
    EXPECT_EQ(m.ReadFile("A:SHOP.INX"), "old");
  }
}

TEST(KxFix, AFailedWriteLeavesFilesThatASecondRunCompletes) {
  const std::string damaged = Shop("\\AB", 'A') + Shop("CD", 'B') + Shop("\\EF", 'C') + kShopEnd;
  const std::string old_index = "ABA 0001" + std::string(8, '\\');
  auto setup = [&](HeadlessMachine& m) {
    m.WriteFile("A:SHOP.HDR", "NAME\r\n 6\r\nX\r\n 1\r\n");
    m.WriteFile("A:SHOP.DTA", damaged);
    m.WriteFile("A:SHOP.INX", old_index);
  };
  HeadlessMachine clean;
  setup(clean);
  ASSERT_EQ(clean.RunLines(KxFix, "A\nSHOP\n"), 0);
  const auto repaired = Folder(clean, 'A');

  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 30) << "the operations never ran out";
    HeadlessMachine m;
    setup(m);
    bool failed = false, triggered = false;
    {
      ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = ENOSPC});
      try {
        m.RunLines(KxFix, "A\nSHOP\n");
      } catch (const FileError& e) {
        failed = true;
        EXPECT_EQ(e.number(), err::kDiskFull);
      }
      triggered = FileFaultTriggered();
    }
    if (!failed) {
      EXPECT_EQ(Folder(m, 'A'), repaired);
      // A step after the commit record was written failed once and was
      // carried out again: the repair is whole.
      if (triggered) continue;
      EXPECT_GT(n, 3) << "two repairs, the end marker and the index at the least";
      break;
    }
    // The database is as it was, whole: the old data and the old index.
    EXPECT_EQ(m.ReadFile("A:SHOP.DTA"), damaged);
    EXPECT_EQ(m.ReadFile("A:SHOP.INX"), old_index);
    EXPECT_EQ(Folder(m, 'A').size(), 3u) << "no temporary file is left";
    // A second run makes the same files, wherever the first one stopped.
    EXPECT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 0);
    EXPECT_EQ(Folder(m, 'A'), repaired);
  }
}

// The damaged A:SHOP of the write-fault test: two stray end markers and
// the main program's end marker, and an old index.
const std::string kDamagedShop = Shop("\\AB", 'A') + Shop("CD", 'B') + Shop("\\EF", 'C') + kShopEnd;
void DamagedShop(const HeadlessMachine& m) {
  m.WriteFile("A:SHOP.HDR", "NAME\r\n 6\r\nX\r\n 1\r\n");
  m.WriteFile("A:SHOP.DTA", kDamagedShop);
  m.WriteFile("A:SHOP.INX", "ABA 0001" + std::string(8, '\\'));
}

// The repair stopped at each of its file operations in turn, in a child
// process: by a stopping signal (its clean-up runs) and as a kill would
// (nothing of it runs; the next program to open the database finishes what
// the kill left, or drops it). The drive then holds the database as it was
// or as repaired, byte for byte, and nothing else.
TEST(KxFix, AStopAtAnyStepLeavesTheDatabaseAsBeforeOrAsRepaired) {
  std::map<std::string, std::string> before, after;
  int ops = 0;
  {
    HeadlessMachine m;
    DamagedShop(m);
    before = m.DriveFiles();
    ScopedFileFaults count(FaultPlan{.fail_at = 0});
    ASSERT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 0);
    ops = FileOpsCounted();
    after = m.DriveFiles();
  }
  ASSERT_NE(before, after);
  int as_before = 0, as_after = 0;
  for (int n = 1; n <= ops; ++n) {
    for (FaultAction action : {FaultAction::kStopSignal, FaultAction::kKillOutright}) {
      SCOPED_TRACE("operation " + std::to_string(n) + (action == FaultAction::kStopSignal ? ", SIGTERM" : ", SIGKILL"));
      HeadlessMachine m;
      DamagedShop(m);
      const ChildResult child = RunInChild([&] {
        InstallRunCleanup();
        ArmFileFaults(FaultPlan{.fail_at = n, .action = action});
        m.RunLines(KxFix, "A\nSHOP\n");
        ::_exit(0);
      });
      EXPECT_EQ(child.exit_status, action == FaultAction::kStopSignal ? -1 : kKilledExitStatus);
      if (action == FaultAction::kKillOutright) {
        DatabaseLocks locks;
        const OpenedDatabase opened = OpenDatabase(m.drives, locks, "A:SHOP", LockMode::kExclusive, nullptr);
        EXPECT_TRUE(opened.ok()) << RefusalMessage(opened);
      }
      const auto now = m.DriveFiles();
      EXPECT_TRUE(now == before || now == after) << now.size() << " files";
      as_before += now == before;
      as_after += now == after;
    }
  }
  EXPECT_GT(as_before, 0);
  EXPECT_GT(as_after, 0);
}

mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A private database stays private: the new data file and index take the
// old ones' bits.
TEST(KxFix, APrivateDatabaseStaysPrivate) {
  HeadlessMachine m;
  DamagedShop(m);
  for (const char* ext : {".HDR", ".DTA", ".INX"}) {
    ASSERT_EQ(::chmod((m.DrivePath('A') / (std::string("SHOP") + ext)).c_str(), 0600), 0);
  }
  ASSERT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 0);
  ASSERT_NE(m.ReadFile("A:SHOP.DTA"), kDamagedShop);
  for (const char* ext : {".HDR", ".DTA", ".INX"}) {
    EXPECT_EQ(ModeOf(m.DrivePath('A') / (std::string("SHOP") + ext)), 0600u) << ext;
  }
}

// A data file with a second name outside the data folder is read, and the
// repair goes into a new file: the outside file keeps its bytes.
TEST(KxFix, ADataFileWithASecondLinkIsRepairedIntoANewFile) {
  HeadlessMachine clean;
  DamagedShop(clean);
  ASSERT_EQ(clean.RunLines(KxFix, "A\nSHOP\n"), 0);
  HeadlessMachine m;
  DamagedShop(m);
  const std::filesystem::path outside = m.root() / "SNAPSHOT.DTA";
  std::filesystem::create_hard_link(m.DrivePath('A') / "SHOP.DTA", outside);
  ASSERT_EQ(m.RunLines(KxFix, "A\nSHOP\n"), 0);
  EXPECT_EQ(m.ReadFile("A:SHOP.DTA"), clean.ReadFile("A:SHOP.DTA"));
  EXPECT_EQ(m.ReadFile("A:SHOP.INX"), clean.ReadFile("A:SHOP.INX"));
  EXPECT_EQ(ReadAll(outside), kDamagedShop);
  EXPECT_EQ(std::filesystem::hard_link_count(outside), 1u);
}

// Files the user may not write, as a user who is not root: the repair
// refuses the database, and nothing changes.
TEST(KxFix, FilesTheUserMayNotWriteAreRefusedUnchanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  HeadlessMachine m;
  DamagedShop(m);
  namespace fs = std::filesystem;
  fs::permissions(m.root(), fs::perms::all);
  fs::permissions(m.DrivePath('A'), fs::perms::all);
  for (const char* ext : {".HDR", ".DTA", ".INX"}) {
    ASSERT_EQ(::chmod((m.DrivePath('A') / (std::string("SHOP") + ext)).c_str(), 0444), 0);
  }
  const auto before = m.DriveFiles();
  const ChildResult child = RunInChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const std::string shown = m.RunLinesShown(KxFix, "A\nSHOP\n");
    std::fputs(shown.c_str(), stdout);
    std::fflush(stdout);
    ::_exit(0);
  });
  ASSERT_EQ(child.exit_status, 0);
  EXPECT_NE(child.output.find("A:SHOP is read-only; nothing was changed."), std::string::npos) << child.output;
  EXPECT_EQ(m.DriveFiles(), before);
}

}  // namespace
}  // namespace kx
