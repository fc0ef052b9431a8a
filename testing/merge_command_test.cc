// Merging a second database into a first one: the records appended, the
// first database's index rebuilt in physical order, the refusals, and every
// failure leaving the first database as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "common/database/open_database.h"
#include "common/database/scrambler.h"
#include "fix/kx_fix.h"
#include "platform/files/database_lock.h"
#include "platform/files/fault_injection.h"
#include "testing/headless_machine.h"
#include "testing/small_disk.h"
#include "util/kx_util.h"
#include "util/util_test_fixture.h"

namespace kx {
namespace {

RunResult RunUtil(HeadlessMachine& m, std::string_view script) {
  m.context.screen_width = 80;
  m.context.foreground = 7;
  return m.Run(RunKxUtil, script);
}

constexpr char kMergeScript[] = "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}SECOND{ENTER}";

std::string Entry(const std::string& record, int r) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", r);
  return record.substr(0, 2) + record.substr(8, 2) + digits;
}

// The plain files of the first database after the merge: its records, then
// the second's, then the second's end marker, with an index entry for each.
DatabaseBytes ExpectedMerge(int first_count, int second_count) {
  const DatabaseBytes first = MakeDatabase(kTwoFields, first_count, "FIR");
  const DatabaseBytes second = MakeDatabase(kTwoFields, second_count, "SEC");
  DatabaseBytes merged;
  merged.hdr = first.hdr;
  merged.dta = first.dta.substr(0, static_cast<size_t>(first_count) * 15) + second.dta;
  for (size_t at = 0, r = 1; at < merged.dta.size(); at += 15, ++r) {
    merged.inx += Entry(merged.dta.substr(at, 15), static_cast<int>(r));
  }
  return merged;
}

std::string Unscrambled(const std::string& bytes, size_t record_size, std::string_view code) {
  std::string plain = bytes;
  for (size_t at = 0, r = 1; at < plain.size(); at += record_size, ++r) {
    Unscramble(plain.data() + at, record_size, static_cast<uint16_t>(r), DeriveKey(code));
  }
  return plain;
}

TEST(Merge, AppendsAndIndexesInPhysicalOrder) {
  struct Case {
    const char* what;
    int first_count;
    bool first_data;  // false: a newly defined first database, no data yet
    int second_count;
    const char* append_line;
    const char* copied_line;
  };
  const Case cases[] = {
      {"40 into 56", 56, true, 40, "Append starts at no. 57", " 40 records were copied across."},
      {"empty second", 56, true, 0, "Append starts at no. 57", " 0 records were copied across."},
      {"into a new database", 0, false, 3, "Append starts at no. 1", " 3 records were copied across."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    DatabaseBytes first = MakeDatabase(kTwoFields, c.first_count, "FIR");
    if (!c.first_data) first.dta.clear(), first.inx = std::string(255, '\\');
    const DatabaseBytes second = MakeDatabase(kTwoFields, c.second_count, "SEC");
    WriteDatabase(m, "A:FIRST", first);
    WriteDatabase(m, "B:SECOND", second);
    RunResult r = RunUtil(m, kMergeScript);
    EXPECT_TRUE(r.keys_ran_out);
    const std::string lines = std::string("Locating last record in FIRST\n") + c.append_line +
                              "\nAppending has begun...\nMerge completed successfully,\n" + c.copied_line +
                              "\nBuilding new Index...\n\nIndex created successfully.\n"
                              "It is in 'physical' sequence.\n Press (ENTER):";
    EXPECT_NE(m.console.Dump().find(lines), std::string::npos) << m.console.Dump();
    EXPECT_TRUE(ReadDatabase(m, "A:FIRST") == ExpectedMerge(c.first_count, c.second_count));
    EXPECT_TRUE(ReadDatabase(m, "B:SECOND") == second);
  }
}

TEST(Merge, ProtectedDatabasesWithTheOneCode) {
  HeadlessMachine m;
  WriteDatabase(m, "A:FIRST!", MakeDatabase(kTwoFields, 5, "FIR", "secret"));
  const DatabaseBytes second = MakeDatabase(kTwoFields, 4, "SEC", "secret");
  WriteDatabase(m, "B:SECOND!", second);
  RunUtil(m, "5{ENTER}A{ENTER}FIRST!{ENTER}secret{ENTER}B{ENTER}SECOND!{ENTER}");
  EXPECT_EQ(m.console.RowText(25), " Press (ENTER):") << m.console.Dump();
  const DatabaseBytes merged = ReadDatabase(m, "A:FIRST!");
  const DatabaseBytes expected = ExpectedMerge(5, 4);
  EXPECT_EQ(Unscrambled(merged.dta, 15, "secret"), expected.dta);
  EXPECT_EQ(Unscrambled(merged.inx, 8, "secret"), expected.inx);
  EXPECT_TRUE(ReadDatabase(m, "B:SECOND!") == second);
}

// Only the record size and the number of fields must agree; the index is
// built with the first database's fields, whose header stays.
TEST(Merge, FieldLengthsMayDiffer) {
  HeadlessMachine m;
  const std::vector<FieldDef> first_fields = {{"NAME", 20}, {"CITY", 10}};
  const std::vector<FieldDef> second_fields = {{"TITLE", 25}, {"CODE", 5}};
  const DatabaseBytes first = MakeDatabase(first_fields, 1, "FIR");
  WriteDatabase(m, "A:FIRST", first);
  m.WriteFile("B:SECOND.HDR", MakeDatabase(second_fields, 0, "").hdr);
  // TITLE holds T...TAB, CODE holds CD: by the first database's fields the
  // record begins NAME T...T and CITY AB.
  m.WriteFile("B:SECOND.DTA", std::string(20, 'T') + "AB   " + "CD   " + "\r" + "\\" + std::string(30, ' '));
  RunUtil(m, kMergeScript);
  EXPECT_EQ(m.console.RowText(25), " Press (ENTER):") << m.console.Dump();
  const DatabaseBytes merged = ReadDatabase(m, "A:FIRST");
  EXPECT_EQ(merged.hdr, first.hdr);
  EXPECT_EQ(merged.inx, first.inx.substr(0, 8) + "TTAB0002" + "\\   0003");
}

TEST(Merge, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    const char* script;
    const char* row25;
  };
  const Case cases[] = {
      {"first missing", "5{ENTER}A{ENTER}NOPE{ENTER}", "Database not on drive A Press (ENTER):"},
      {"second missing", "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}NOPE{ENTER}", "Database not on drive B Press (ENTER):"},
      {"second name empty", "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}{ENTER}", "Database not on drive B Press (ENTER):"},
      {"into itself", "5{ENTER}A{ENTER}FIRST{ENTER}A{ENTER}FIRST{ENTER}", "CAN'T MERGE INTO ITSELF Press (ENTER):"},
      {"three fields and two", "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}THREE{ENTER}",
       "Dababases are incompatible. Press (ENTER):"},
      {"other record size", "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}WIDER{ENTER}",
       "Dababases are incompatible. Press (ENTER):"},
      {"protected into plain", "5{ENTER}A{ENTER}FIRST{ENTER}B{ENTER}PAY!{ENTER}",
       "Dababases are incompatible. Press (ENTER):"},
      {"plain into protected", "5{ENTER}B{ENTER}PAY!{ENTER}code{ENTER}A{ENTER}FIRST{ENTER}",
       "Dababases are incompatible. Press (ENTER):"},
      {"wrong code", "5{ENTER}B{ENTER}PAY!{ENTER}wrong{ENTER}", "Incorrect access code. Press (ENTER):"},
      {"second of another code", "5{ENTER}B{ENTER}PAY!{ENTER}code{ENTER}B{ENTER}OTHER!{ENTER}",
       "Incorrect access code. Press (ENTER):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    const DatabaseBytes first = MakeDatabase(kTwoFields, 3, "FIR");
    const DatabaseBytes three = MakeDatabase({{"A", 4}, {"B", 5}, {"C", 5}}, 3, "THR");
    const DatabaseBytes wider = MakeDatabase({{"NAME", 9}, {"CITY", 6}}, 3, "WID");
    const DatabaseBytes pay = MakeDatabase(kTwoFields, 3, "PAY", "code");
    const DatabaseBytes other = MakeDatabase(kTwoFields, 3, "OTH", "another");
    WriteDatabase(m, "A:FIRST", first);
    WriteDatabase(m, "B:THREE", three);
    WriteDatabase(m, "B:WIDER", wider);
    WriteDatabase(m, "B:PAY!", pay);
    WriteDatabase(m, "B:OTHER!", other);
    RunResult r = RunUtil(m, c.script);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), c.row25) << m.console.Dump();
    EXPECT_EQ(m.console.beeps(), 1);
    EXPECT_TRUE(ReadDatabase(m, "A:FIRST") == first);
    EXPECT_TRUE(ReadDatabase(m, "B:THREE") == three);
    EXPECT_TRUE(ReadDatabase(m, "B:WIDER") == wider);
    EXPECT_TRUE(ReadDatabase(m, "B:PAY!") == pay);
    EXPECT_TRUE(ReadDatabase(m, "B:OTHER!") == other);
  }
}

TEST(Merge, ResultBeyond9999RecordsIsRefused) {
  struct Case {
    int first_count, second_count;
    bool merged;
  };
  for (const Case& c : {Case{9990, 10, false}, Case{9989, 10, true}}) {
    SCOPED_TRACE(c.first_count);
    HeadlessMachine m;
    const DatabaseBytes first = MakeDatabase(kTwoFields, c.first_count, "FIR");
    WriteDatabase(m, "A:FIRST", first);
    WriteDatabase(m, "B:SECOND", MakeDatabase(kTwoFields, c.second_count, "SEC"));
    RunUtil(m, kMergeScript);
    if (c.merged) {
      EXPECT_EQ(m.console.RowText(24), "It is in 'physical' sequence.") << m.console.Dump();
      // 9999 records and the end marker as entry 10000.
      const std::string index = ReadDatabase(m, "A:FIRST").inx;
      ASSERT_EQ(index.size(), 10000u * 8);
      EXPECT_EQ(index.substr(9998 * 8, 2) + index.substr(9998 * 8 + 4, 4), "SE9999");
      EXPECT_EQ(index[9999 * 8], '\\');
    } else {
      EXPECT_EQ(m.console.RowText(25), "Too many records: the merge would pass 9999. Press (ENTER):");
      EXPECT_TRUE(ReadDatabase(m, "A:FIRST") == first);
    }
  }
}

// Every write and rename of a merge made to fail in turn: a failure before
// the commit is begun leaves the first database byte for byte as before (its
// old end marker and its old index) and says so; a step of the commit that
// fails is carried out again, and the merge is whole. The second is never
// touched.
TEST(Merge, EveryFailureLeavesTheFirstDatabaseAsBeforeOrMerged) {
  int failed = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    HeadlessMachine m;
    const DatabaseBytes first = MakeDatabase(kTwoFields, 56, "FIR");
    const DatabaseBytes second = MakeDatabase(kTwoFields, 60, "SEC");
    WriteDatabase(m, "A:FIRST", first);
    WriteDatabase(m, "B:SECOND", second);
    bool triggered;
    {
      ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = ENOSPC});
      RunUtil(m, kMergeScript);
      triggered = FileFaultTriggered();
    }
    EXPECT_TRUE(ReadDatabase(m, "B:SECOND") == second);
    EXPECT_TRUE(StrayFiles(m).empty());
    EXPECT_EQ(m.console.RowText(25), " Press (ENTER):") << m.console.Dump();
    const DatabaseBytes after = ReadDatabase(m, "A:FIRST");
    const std::string screen = m.console.Dump();
    if (screen.find("Index created successfully.") != std::string::npos) {
      EXPECT_TRUE(after == ExpectedMerge(56, 60));
      if (!triggered) break;
      continue;
    }
    ASSERT_TRUE(triggered) << screen;
    ++failed;
    EXPECT_NE(screen.find("\n\nError 61  at line"), std::string::npos) << screen;
    EXPECT_NE(screen.find("An error has occurred during the merge.\nI will therefore restore the\n"
                          "end-of-file marker for A:FIRST\nto its original location.\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(after.hdr, first.hdr);
    EXPECT_EQ(after.inx, first.inx);
    EXPECT_EQ(after.dta, first.dta) << "no appended record stays behind the end marker";
  }
  // The first database's records and the second's in batches, the index,
  // and the commit record's write and rename.
  EXPECT_GE(failed, 5);
}

// A disk that fails for good from one operation on: the merge tells its
// error, and the first database is as before, or, when the commit record
// was already written, merged whole by the next program that opens it.
TEST(Merge, ADiskFailingForGoodLeavesTheFirstDatabaseAsBeforeOrMerged) {
  int as_before = 0, as_after = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("operations failing from " + std::to_string(n));
    HeadlessMachine m;
    const DatabaseBytes first = MakeDatabase(kTwoFields, 56, "FIR");
    WriteDatabase(m, "A:FIRST", first);
    WriteDatabase(m, "B:SECOND", MakeDatabase(kTwoFields, 60, "SEC"));
    bool triggered;
    {
      ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = EIO, .keep_failing = true});
      RunUtil(m, kMergeScript);
      triggered = FileFaultTriggered();
    }
    if (!triggered) break;
    const std::string screen = m.console.Dump();
    EXPECT_NE(screen.find("Error 57  at line"), std::string::npos) << screen;
    EXPECT_EQ(m.console.RowText(25), " Press (ENTER):");
    {
      DatabaseLocks locks;
      const OpenedDatabase opened = OpenDatabase(m.drives, locks, "A:FIRST", LockMode::kExclusive, nullptr);
      EXPECT_TRUE(opened.ok()) << RefusalMessage(opened);
    }
    const DatabaseBytes after = ReadDatabase(m, "A:FIRST");
    EXPECT_TRUE(after == first || after == ExpectedMerge(56, 60));
    // A merge that is made, though the next open finishes it, says so.
    EXPECT_EQ(screen.find("the change of A:FIRST is finished when it is next opened") != std::string::npos,
              after == ExpectedMerge(56, 60))
        << screen;
    as_before += after == first;
    as_after += after == ExpectedMerge(56, 60);
    EXPECT_TRUE(StrayFiles(m).empty());
    EXPECT_FALSE(m.FileExists("A:FIRST.CMT"));
  }
  EXPECT_GT(as_before, 0);
  EXPECT_GT(as_after, 0);
}

// A merge that fills a real disk: the first database's files are afterwards
// byte for byte as before (its data padded past the end marker as the main
// program leaves it), and a repair finds none of the second's records.
TEST(Merge, AFullDiskLeavesTheFirstDatabaseAsItWas) {
  HeadlessMachine m;
  DatabaseBytes first = MakeDatabase(kTwoFields, 56, "FIR");
  first.dta.resize((first.dta.size() + 127) / 128 * 128, '\0');
  const DatabaseBytes second = MakeDatabase(kTwoFields, 9000, "SEC");
  WriteDatabase(m, "B:SECOND", second);
  DatabaseBytes after;
  {
    SmallDisk disk(m.DrivePath('A'), 64);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    WriteDatabase(m, "A:FIRST", first);
    RunUtil(m, kMergeScript);
    after = ReadDatabase(m, "A:FIRST");
    const std::string screen = m.console.Dump();
    EXPECT_NE(screen.find("\n\nError 61  at line"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("could not be put back"), std::string::npos) << screen;
    EXPECT_EQ(m.console.RowText(25), " Press (ENTER):");
    EXPECT_TRUE(after == first) << "data file of " << after.dta.size() << " bytes, was " << first.dta.size();

    EXPECT_EQ(m.RunLines(KxFix, "A\nFIRST\n"), 0) << m.line_console.transcript();
    after = ReadDatabase(m, "A:FIRST");
  }
  EXPECT_TRUE(StrayFiles(m).empty());
  EXPECT_EQ(after.inx.size(), 57u * 8) << "56 records and the end marker";
  EXPECT_EQ(after.inx.substr(0, 56 * 8), first.inx.substr(0, 56 * 8));
  EXPECT_EQ(after.dta.find("SEC"), std::string::npos);
}

}  // namespace
}  // namespace kx
