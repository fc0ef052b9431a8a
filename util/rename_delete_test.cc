// Renaming and deleting databases: the key file goes along, the context
// follows the open database, and a failure part way leaves a database that
// is usable under one name.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/files/fault_injection.h"
#include "testing/headless_machine.h"
#include "util/kx_util.h"
#include "util/util_test_fixture.h"

namespace kx {
namespace {

RunResult RunUtil(HeadlessMachine& m, std::string_view database, std::string_view script) {
  m.context.database = database;
  m.context.screen_width = 80;
  m.context.foreground = 7;
  return m.Run(RunKxUtil, script);
}

DatabaseBytes Clients() {
  DatabaseBytes d = MakeDatabase(kTwoFields, 4, "CLI");
  d.key = SmartKeys("ADD/");
  return d;
}

TEST(Rename, MovesEveryFileAndTheContextFollowsTheOpenDatabase) {
  struct Case {
    const char* what;
    const char* database;  // as handed over by the main program
    const char* left;      // the context's database string afterwards
  };
  const Case cases[] = {
      {"the open database", "2A:CLIENTS", "A:NEWNAME"},
      {"another database", "2A:OTHER", "A:OTHER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    const DatabaseBytes clients = Clients();
    WriteDatabase(m, "A:CLIENTS", clients);
    RunResult r = RunUtil(m, c.database, "A{ENTER}CLIENTS{ENTER}newname{ENTER}");
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), "Renamed to A:NEWNAME Press (ENTER):") << m.console.Dump();
    EXPECT_TRUE(ReadDatabase(m, "A:NEWNAME") == clients);
    EXPECT_FALSE(AnyFileOf(m, "A:CLIENTS"));
    EXPECT_EQ(m.context.database, c.left);
  }
}

TEST(Rename, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    const char* script;
    const char* row25;
  };
  const Case cases[] = {
      {"no such database", "A{ENTER}NOPE{ENTER}", "DATABASE A:NOPE NOT FOUND Press (ENTER):"},
      {"empty new name", "A{ENTER}CLIENTS{ENTER}{ENTER}", "No name given: nothing was renamed. Press (ENTER):"},
      {"new name taken", "A{ENTER}CLIENTS{ENTER}OTHER{ENTER}", "A:OTHER ALREADY EXISTS Press (ENTER):"},
      {"the same name", "A{ENTER}CLIENTS{ENTER}CLIENTS{ENTER}", "A:CLIENTS ALREADY EXISTS Press (ENTER):"},
      {"plain to protected", "A{ENTER}CLIENTS{ENTER}PAY2!{ENTER}", "Dababases are incompatible. Press (ENTER):"},
      {"protected to plain", "A{ENTER}PAY!{ENTER}PAY{ENTER}", "Dababases are incompatible. Press (ENTER):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    const DatabaseBytes clients = Clients();
    const DatabaseBytes other = MakeDatabase(kTwoFields, 2, "OTH");
    const DatabaseBytes pay = MakeDatabase(kTwoFields, 2, "PAY", "code");
    WriteDatabase(m, "A:CLIENTS", clients);
    WriteDatabase(m, "A:OTHER", other);
    WriteDatabase(m, "A:PAY!", pay);
    RunResult r = RunUtil(m, "2A:CLIENTS", c.script);
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_EQ(m.console.RowText(25), c.row25) << m.console.Dump();
    EXPECT_TRUE(ReadDatabase(m, "A:CLIENTS") == clients);
    EXPECT_TRUE(ReadDatabase(m, "A:OTHER") == other);
    EXPECT_TRUE(ReadDatabase(m, "A:PAY!") == pay);
    EXPECT_FALSE(AnyFileOf(m, "A:PAY"));
    EXPECT_EQ(m.context.database, "A:CLIENTS");
  }
}

// A database whose data file was never made keeps having none under its
// new name: a data file left there by an earlier database of that name does
// not become its data.
TEST(Rename, StrayFilesOfTheNewNameGo) {
  HeadlessMachine m;
  DatabaseBytes clients = MakeDatabase(kTwoFields, 0, "CLI");
  clients.dta.clear();
  m.WriteFile("A:CLIENTS.HDR", clients.hdr);
  m.WriteFile("A:CLIENTS.INX", clients.inx);
  m.WriteFile("A:NEWNAME.DTA", MakeDatabase(kTwoFields, 3, "OLD").dta);
  m.WriteFile("A:NEWNAME.KEY", SmartKeys("OLD"));
  RunUtil(m, "", "2{ENTER}A{ENTER}CLIENTS{ENTER}NEWNAME{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "Renamed to A:NEWNAME Press (ENTER):") << m.console.Dump();
  EXPECT_TRUE(ReadDatabase(m, "A:NEWNAME") == clients);
  EXPECT_FALSE(AnyFileOf(m, "A:CLIENTS"));
}

// Every operation of a rename made to fail in turn: a failure before the
// commit is begun leaves the database whole under its old name; a step of
// the commit that fails is carried out again, and it is whole under the
// new one.
TEST(Rename, EveryFailureLeavesTheDatabaseWholeUnderOneName) {
  int failed = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    HeadlessMachine m;
    const DatabaseBytes clients = Clients();
    WriteDatabase(m, "A:CLIENTS", clients);
    bool triggered;
    {
      ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = EIO});
      RunUtil(m, "2A:CLIENTS", "A{ENTER}CLIENTS{ENTER}NEWNAME{ENTER}");
      triggered = FileFaultTriggered();
    }
    if (AnyFileOf(m, "A:CLIENTS")) {
      ASSERT_TRUE(triggered);
      ++failed;
      EXPECT_EQ(m.console.RowText(25), "A:CLIENTS NOT RENAMED (Device I/O Error) Press (ENTER):") << m.console.Dump();
      EXPECT_TRUE(ReadDatabase(m, "A:CLIENTS") == clients);
      EXPECT_FALSE(AnyFileOf(m, "A:NEWNAME"));
      EXPECT_EQ(m.context.database, "A:CLIENTS");
      continue;
    }
    EXPECT_TRUE(ReadDatabase(m, "A:NEWNAME") == clients);
    EXPECT_EQ(m.context.database, "A:NEWNAME");
    if (!triggered) break;
  }
  // The commit record's write and its rename.
  EXPECT_EQ(failed, 2);
}

TEST(Delete, ReportsEveryFileAndForgetsTheOpenDatabase) {
  struct Case {
    const char* what;
    const char* missing;  // a file of the database that is not there
    const char* lines[3];
    int beeps;
  };
  const Case cases[] = {
      {"whole", "", {"A:CLIENTS.HDR Deleted", "A:CLIENTS.INX Deleted", "A:CLIENTS.DTA Deleted"}, 0},
      {"index missing", "A:CLIENTS.INX", {"A:CLIENTS.HDR Deleted", "CLIENTS.INX NOT FOUND", "A:CLIENTS.DTA Deleted"}, 1},
      {"data missing", "A:CLIENTS.DTA", {"A:CLIENTS.HDR Deleted", "A:CLIENTS.INX Deleted", "CLIENTS.DTA NOT FOUND"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteDatabase(m, "A:CLIENTS", Clients());
    if (*c.missing) std::filesystem::remove(m.drives.Resolve(c.missing));
    RunResult r = RunUtil(m, "3A:CLIENTS", "A{ENTER}clients{ENTER}");
    EXPECT_TRUE(r.keys_ran_out);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.console.RowText(18 + i), c.lines[i]) << m.console.Dump();
    EXPECT_EQ(m.console.RowText(25), "A:CLIENTS is DELETED Press (ENTER):");
    EXPECT_EQ(m.console.beeps(), c.beeps);
    EXPECT_FALSE(AnyFileOf(m, "A:CLIENTS"));
    EXPECT_EQ(m.context.database, "");
  }
}

TEST(Delete, MissingDatabaseAsksAgain) {
  HeadlessMachine m;
  const DatabaseBytes clients = Clients();
  WriteDatabase(m, "A:CLIENTS", clients);
  RunResult r = RunUtil(m, "3A:CLIENTS", "A{ENTER}NOPE{ENTER}");
  EXPECT_EQ(m.console.RowText(25), "DATABASE A:NOPE NOT FOUND Press (ENTER):");
  EXPECT_EQ(m.console.beeps(), 1);
  HeadlessMachine again;
  WriteDatabase(again, "A:CLIENTS", clients);
  r = RunUtil(again, "3A:CLIENTS", "A{ENTER}NOPE{ENTER}{ENTER}");
  EXPECT_TRUE(r.keys_ran_out);
  EXPECT_EQ(again.console.RowText(25), "Which Database to delete:");
  EXPECT_TRUE(ReadDatabase(again, "A:CLIENTS") == clients);
  EXPECT_EQ(again.context.database, "A:CLIENTS");
}

// Every operation of a delete made to fail in turn: a failure before the
// commit is begun leaves the database whole and open; a step of the commit
// that fails is carried out again, and the database is gone. The open
// database is forgotten only once it is.
TEST(Delete, EveryFailureLeavesTheDatabaseWholeOrGone) {
  int failed = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    HeadlessMachine m;
    const DatabaseBytes clients = Clients();
    WriteDatabase(m, "A:CLIENTS", clients);
    bool triggered;
    {
      ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = EIO});
      RunUtil(m, "3A:CLIENTS", "A{ENTER}CLIENTS{ENTER}");
      triggered = FileFaultTriggered();
    }
    if (m.FileExists("A:CLIENTS.HDR")) {
      ASSERT_TRUE(triggered);
      ++failed;
      EXPECT_EQ(m.console.RowText(25), "A:CLIENTS NOT DELETED (Device I/O Error) Press (ENTER):");
      EXPECT_TRUE(ReadDatabase(m, "A:CLIENTS") == clients);
      EXPECT_EQ(m.context.database, "A:CLIENTS");
      continue;
    }
    EXPECT_FALSE(AnyFileOf(m, "A:CLIENTS"));
    EXPECT_EQ(m.console.RowText(25), "A:CLIENTS is DELETED Press (ENTER):") << m.console.Dump();
    EXPECT_EQ(m.context.database, "");
    if (!triggered) break;
  }
  // The commit record's write and its rename.
  EXPECT_EQ(failed, 2);
}

}  // namespace
}  // namespace kx
