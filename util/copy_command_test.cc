// Copying a database: the backup is the source's files byte for byte up to
// and including their end markers, and every refusal or failure leaves the
// source as it was and the target as it was or whole.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files/fault_injection.h"
#include "testing/headless_machine.h"
#include "util/kx_util.h"
#include "util/util_test_fixture.h"

namespace kx {
namespace {

// A script's leading 1 picks the copy at the menu; its answers then follow the order of
// CopyCommand's questions: source drive and name, then target drive and name. The run ends when
// the keys run out, so a prompt left unanswered is still on row 25.
RunResult RunUtil(HeadlessMachine& m, std::string_view script) {
  m.context.screen_width = 80;
  m.context.foreground = 7;
  return m.Run(RunKxUtil, script);
}

TEST(Copy, BackupIsTheSourceByteForByte) {
  struct Case {
    const char* what;
    const char* source;
    const char* target;
    const char* code;
    const char* script;
  };
  // The protected case types its names in small letters yet must reach B:PAY!, and gives the
  // access code last, since it is asked for only after both names are settled.
  const Case cases[] = {
      {"plain, with smart keys", "A:CLIENTS", "B:BACKUP", "",
       "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}BACKUP{ENTER}"},
      {"protected", "A:PAY!", "B:PAY!", "secret", "1{ENTER}A{ENTER}pay!{ENTER}b{ENTER}pay!{ENTER}secret{ENTER}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    DatabaseBytes source = MakeDatabase(kTwoFields, 120, "ABC", c.code);
    if (!*c.code) source.key = SmartKeys("ADD/");
    WriteDatabase(m, c.source, source);
    RunResult r = RunUtil(m, c.script);
    EXPECT_TRUE(r.keys_ran_out);
    // WriteDatabaseCopy announces header, index and data in this order. The smart key file is
    // copied without a line of its own, so three rows are expected with or without keys.
    EXPECT_EQ(m.console.RowText(20), std::string("Copying ") + c.source + ".HDR...");
    EXPECT_EQ(m.console.RowText(21), std::string("Copying ") + c.source + ".INX...");
    EXPECT_EQ(m.console.RowText(22), std::string("Copying ") + c.source + ".DTA...");
    EXPECT_EQ(m.console.RowText(25), "Copy completed. Press (ENTER):") << m.console.Dump();
    EXPECT_TRUE(ReadDatabase(m, c.target) == source);
    EXPECT_TRUE(ReadDatabase(m, c.source) == source);
    EXPECT_TRUE(StrayFiles(m).empty());
  }
}

// Three records replace fifty, so any remnant of the old files would show in the comparison. The
// source has no smart keys, which makes WriteDatabaseCopy remove the target's key file instead of
// replacing it.
TEST(Copy, OverALongerDatabaseLeavesNothingOfIt) {
  HeadlessMachine m;
  const DatabaseBytes source = MakeDatabase(kTwoFields, 3, "NEW");
  WriteDatabase(m, "A:CLIENTS", source);
  DatabaseBytes old = MakeDatabase(kTwoFields, 50, "OLD");
  old.key = SmartKeys("OLD KEYS");
  WriteDatabase(m, "B:BACKUP", old);
  RunResult r = RunUtil(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}BACKUP{ENTER}Y{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(m.console.RowText(25), "Select a number:") << m.console.Dump();
  // Not even the old smart keys: they were set for another database.
  EXPECT_TRUE(ReadDatabase(m, "B:BACKUP") == source);
}

TEST(Copy, SourceWithoutEndMarkersStopsAtTheirEnd) {
  HeadlessMachine m;
  DatabaseBytes source = MakeDatabase(kTwoFields, 4, "ABC");
  // A record of this layout takes 15 bytes and an index entry 8, so four of them leave 60 data
  // bytes and 32 index bytes, with the end markers cut off. CopyRecordFile stops at an empty batch
  // and adds no marker of its own.
  source.dta.resize(4 * 15);
  source.inx.resize(4 * 8);
  WriteDatabase(m, "A:CLIENTS", source);
  RunResult r = RunUtil(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}BACKUP{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "Copy completed. Press (ENTER):") << m.console.Dump();
  EXPECT_TRUE(ReadDatabase(m, "B:BACKUP") == source);
}

// One beep marks a refusal. None is expected for the message about an empty target name, for a
// question still open or for a return to the menu.
TEST(Copy, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    const char* script;
    const char* row24;
    const char* row25;
    int beeps;
  };
  // Copying onto itself needs a Y first, because the existing target is noticed before the names
  // are compared; row 24 still holds that notice. The mixed pairs meet no such question, since
  // their targets do not exist on B.
  const Case cases[] = {
      {"no such database", "1{ENTER}A{ENTER}NOPE{ENTER}", "", "Database not on drive A Press (ENTER):", 1},
      {"no database on the drive", "1{ENTER}C{ENTER}", "", "Database not on drive C Press (ENTER):", 1},
      {"empty name", "1{ENTER}A{ENTER}{ENTER}", "", "Select a number:", 0},
      {"empty target name", "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}{ENTER}", "",
       "No name given: nothing was copied. Press (ENTER):", 0},
      {"target exists", "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}OLD{ENTER}", "B:OLD ALREADY EXISTS.",
       "Do you want to erase the old copy?", 0},
      {"target kept", "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}OLD{ENTER}N{ENTER}", "", "Select a number:", 0},
      {"onto itself", "1{ENTER}A{ENTER}CLIENTS{ENTER}A{ENTER}CLIENTS{ENTER}Y{ENTER}", "A:CLIENTS ALREADY EXISTS.",
       "CAN'T COPY TO ITSELF Press (ENTER):", 1},
      {"protected to plain", "1{ENTER}A{ENTER}PAY!{ENTER}B{ENTER}PAY{ENTER}", "",
       "Dababases are incompatible. Press (ENTER):", 1},
      {"plain to protected", "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}PAY!{ENTER}", "",
       "Dababases are incompatible. Press (ENTER):", 1},
      {"wrong access code", "1{ENTER}A{ENTER}PAY!{ENTER}B{ENTER}PAY!{ENTER}wrong{ENTER}", "",
       "Incorrect access code. Press (ENTER):", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m("ABC");
    const DatabaseBytes clients = MakeDatabase(kTwoFields, 5, "CLI");
    const DatabaseBytes pay = MakeDatabase(kTwoFields, 5, "PAY", "secret");
    const DatabaseBytes old = MakeDatabase(kTwoFields, 7, "OLD");
    WriteDatabase(m, "A:CLIENTS", clients);
    WriteDatabase(m, "A:PAY!", pay);
    WriteDatabase(m, "B:OLD", old);
    RunResult r = RunUtil(m, c.script);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(24), c.row24) << m.console.Dump();
    EXPECT_EQ(m.console.RowText(25), c.row25) << m.console.Dump();
    EXPECT_EQ(m.console.beeps(), c.beeps);
    EXPECT_TRUE(ReadDatabase(m, "A:CLIENTS") == clients);
    EXPECT_TRUE(ReadDatabase(m, "A:PAY!") == pay);
    EXPECT_TRUE(ReadDatabase(m, "B:OLD") == old);
    EXPECT_FALSE(AnyFileOf(m, "B:PAY"));
    EXPECT_FALSE(AnyFileOf(m, "B:PAY!"));
  }
}

// Every write, rename and delete of the copy made to fail in turn: a
// failure before the commit is begun leaves the old database of that name
// as it was (nothing of the copy is left), one in the commit's steps is
// carried out again and the copy is whole; the source is untouched.
TEST(Copy, EveryFailureLeavesTheOldTargetOrTheWholeCopy) {
  for (int error : {ENOSPC, EIO}) {
    const std::string error_number = error == ENOSPC ? " 61" : " 57";
    int n = 1;
    int failed = 0;
    // The loop has no bound of its own: it ends once a copy completes without reaching the fault,
    // when n has passed the last operation. A fresh machine each time keeps the sequence of
    // operations the same.
    for (;; ++n) {
      SCOPED_TRACE("error " + error_number + " at operation " + std::to_string(n));
      HeadlessMachine m;
      DatabaseBytes source = MakeDatabase(kTwoFields, 120, "ABC");
      source.key = SmartKeys("ADD/");
      const DatabaseBytes old = MakeDatabase(kTwoFields, 200, "OLD");
      WriteDatabase(m, "A:CLIENTS", source);
      WriteDatabase(m, "B:BACKUP", old);
      bool triggered;
      {
        // The faults last only for this block, so the setup before it and the checks after it work
        // on undisturbed files.
        ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = error});
        RunUtil(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}B{ENTER}BACKUP{ENTER}Y{ENTER}");
        triggered = FileFaultTriggered();
      }
      EXPECT_TRUE(ReadDatabase(m, "A:CLIENTS") == source);
      EXPECT_TRUE(StrayFiles(m).empty());
      if (m.console.RowText(25) == "Copy completed. Press (ENTER):") {
        EXPECT_TRUE(ReadDatabase(m, "B:BACKUP") == source);
        // A copy that completed although its fault struck has recovered within the commit, so the
        // next operation is tried.
        if (!triggered) break;
        continue;
      }
      // A copy that failed without a fault would do so for each further n, and the loop would not
      // end; this check leaves the test at once.
      ASSERT_TRUE(triggered) << m.console.Dump();
      ++failed;
      EXPECT_TRUE(ReadDatabase(m, "B:BACKUP") == old);
      const std::string screen = m.console.Dump();
      // The text is searched for in the whole screen because its rows, and the line number ahead
      // of it, depend on how far the copy had come.
      EXPECT_NE(screen.find("Error" + error_number + "\nERROR DURING COPY\nDELETING ALL OUTPUT FILES\n"),
                std::string::npos)
          << screen;
      EXPECT_EQ(m.console.RowText(25), "B:BACKUP NOT CREATED Press (ENTER):");
    }
    // Header, index and data in three batches each, the key file, and the
    // commit record's write and rename.
    EXPECT_GE(failed, 10);
  }
}

TEST(Copy, TargetDriveNotReadyFailsInTheErrorPath) {
  HeadlessMachine m("AB");
  const DatabaseBytes source = MakeDatabase(kTwoFields, 2, "ABC");
  WriteDatabase(m, "A:CLIENTS", source);
  RunUtil(m, "1{ENTER}A{ENTER}CLIENTS{ENTER}H{ENTER}BACKUP{ENTER}");
  EXPECT_EQ(m.console.RowText(21), "Line 1 Error 71");
  EXPECT_EQ(m.console.RowText(25), "H:BACKUP NOT CREATED Press (ENTER):") << m.console.Dump();
  EXPECT_TRUE(ReadDatabase(m, "A:CLIENTS") == source);
}

}  // namespace
}  // namespace kx
