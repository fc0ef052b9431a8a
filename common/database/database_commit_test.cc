#include "common/database/database_commit.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/database/open_database.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_error.h"
#include "platform/run_cleanup.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

const std::vector<FieldDef> kFields = {{"NAME", 10}, {"CITY", 8}};
const std::vector<std::vector<std::string>> kOld = {{"ADAMS", "BOSTON"}, {"BAKER", "DENVER"}};
const std::vector<std::vector<std::string>> kNew = {{"CLARK", "AUSTIN"}, {"DAVIS", "TULSA"}, {"EVANS", "RENO"}};

using Files = std::map<std::string, std::string>;

// The regular files of the drives but the lock files, by name (a FIFO is
// never opened).
Files RegularFiles(const HeadlessMachine& m) {
  Files files;
  for (char d : {'A', 'B'}) {
    for (const auto& e : fs::directory_iterator(m.DrivePath(d))) {
      if (e.path().extension() == ".LCK" || fs::symlink_status(e.path()).type() != fs::file_type::regular) continue;
      files[std::string(1, d) + ":" + e.path().filename().string()] = ReadAll(e.path());
    }
  }
  return files;
}

// Copies the files of `source` over `target` (the order of a copy).
void CopyOver(const Drives& drives, const std::string& source, const std::string& target) {
  DatabaseCommit commit(drives, target);
  for (const char* ext : {".DTA", ".INX"}) commit.Replace(target + ext).Append(drives.ReadFile(source + ext));
  if (drives.Exists(source + ".KEY")) {
    commit.Replace(target + ".KEY").Append(drives.ReadFile(source + ".KEY"));
  } else {
    commit.Remove(target + ".KEY");
  }
  commit.Replace(target + ".HDR").Append(drives.ReadFile(source + ".HDR"));
  commit.Commit();
}

struct Change {
  const char* what;
  std::function<void(HeadlessMachine&)> setup;
  std::function<void(const Drives&)> run;
  std::vector<std::string> databases;  // the databases it involves
};

std::vector<Change> Changes() {
  auto two = [](HeadlessMachine& m) {
    WriteSampleDatabase(m, "A:OLD", kFields, kOld);
    m.WriteFile("A:OLD.KEY", "\"DIS\"\r\n");
    WriteSampleDatabase(m, "A:NEW", kFields, kNew);
  };
  return {
      {"a copy onto an existing name", two, [](const Drives& d) { CopyOver(d, "A:NEW", "A:OLD"); }, {"A:OLD"}},
      {"a copy onto a new name", two, [](const Drives& d) { CopyOver(d, "A:OLD", "A:FRESH"); }, {"A:FRESH"}},
      {"a rename",
       two,
       [](const Drives& d) {
         DatabaseCommit commit(d, "A:OLD");
         for (const char* ext : {".DTA", ".INX", ".KEY", ".HDR"}) commit.Move(std::string("A:OLD") + ext, std::string("A:MOVED") + ext);
         commit.Commit();
       },
       {"A:OLD", "A:MOVED"}},
      {"a delete",
       two,
       [](const Drives& d) {
         DatabaseCommit commit(d, "A:OLD");
         for (const char* ext : {".HDR", ".INX", ".DTA", ".KEY"}) commit.Remove(std::string("A:OLD") + ext);
         commit.Commit();
       },
       {"A:OLD"}},
      {"new data and index (merge, import, repair)",
       two,
       [](const Drives& d) {
         DatabaseCommit commit(d, "A:OLD");
         commit.Replace("A:OLD.DTA").Append(d.ReadFile("A:NEW.DTA"));
         commit.Replace("A:OLD.INX").Append(d.ReadFile("A:NEW.INX"));
         commit.Commit();
       },
       {"A:OLD"}},
  };
}

// What the next program finds: each database the change involves opened
// (or claimed, when it has no header) by a run of its own.
void OpenNext(const HeadlessMachine& m, const Change& change) {
  for (const std::string& db : change.databases) {
    DatabaseLocks locks;
    const OpenedDatabase claimed = ClaimDatabase(m.drives, locks, db);
    ASSERT_TRUE(claimed.ok()) << RefusalMessage(claimed);
  }
}

// Runs the change in a child process stopped at operation `n` as `action`
// would stop it; returns how the child ended.
int StopInChild(const HeadlessMachine& m, const Change& change, int n, FaultAction action) {
  const ChildResult child = RunInChild([&] {
    InstallRunCleanup();
    ArmFileFaults(FaultPlan{.fail_at = n, .action = action});
    change.run(m.drives);
    ::_exit(0);
  });
  return child.exit_status;
}

// Every operation of every change stopped in turn: by a failure, by a
// stopping signal (with the run's clean-up) and as a kill would (no
// clean-up; the next program to open a database finishes the change). The
// drive then holds exactly the files it held before or exactly those a
// whole run leaves, byte for byte: no temporary file, no record, no mix.
TEST(DatabaseCommit, EveryStepInterruptedLeavesTheFilesAsBeforeOrAsAfter) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    Files before, after;
    int ops = 0;
    {
      HeadlessMachine m;
      change.setup(m);
      before = m.DriveFiles();
      ScopedFileFaults count(FaultPlan{.fail_at = 0});
      change.run(m.drives);
      ops = FileOpsCounted();
      after = m.DriveFiles();
    }
    ASSERT_NE(before, after);
    ASSERT_GT(ops, 3);
    int as_before = 0, as_after = 0;
    for (int n = 1; n <= ops; ++n) {
      for (FaultAction action : {FaultAction::kFail, FaultAction::kStopSignal, FaultAction::kKillOutright}) {
        SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(ops) + ", stopped as " +
                     (action == FaultAction::kFail ? "a failure" : action == FaultAction::kStopSignal ? "SIGTERM" : "SIGKILL"));
        HeadlessMachine m;
        change.setup(m);
        if (action == FaultAction::kFail) {
          ScopedFileFaults fault(FaultPlan{.fail_at = n, .error = EIO});
          try {
            change.run(m.drives);
          } catch (const FileError& e) {
            EXPECT_EQ(e.number(), err::kDeviceIoError);
          }
        } else {
          const int status = StopInChild(m, change, n, action);
          // A signal ends the child (-1); the kill ends it with its own status.
          EXPECT_EQ(status, action == FaultAction::kStopSignal ? -1 : kKilledExitStatus);
          if (action == FaultAction::kKillOutright) OpenNext(m, change);
        }
        const Files now = m.DriveFiles();
        EXPECT_TRUE(now == before || now == after) << "the drive holds " << [&] {
          std::string names;
          for (const auto& [name, bytes] : now) names += name + " ";
          return names;
        }();
        as_before += now == before;
        as_after += now == after;
        // No file is left with a second name that a write in place would refuse.
        for (const auto& e : fs::directory_iterator(m.DrivePath('A'))) {
          EXPECT_EQ(fs::hard_link_count(e.path()), 1u) << e.path().filename();
        }
        // Opening again changes nothing.
        OpenNext(m, change);
        EXPECT_EQ(m.DriveFiles(), now);
      }
    }
    // Both ends were met: the steps before the record and after it.
    EXPECT_GT(as_before, 0);
    EXPECT_GT(as_after, 0);
  }
}

TEST(DatabaseCommit, ARecordRoundTripsAndOnlyTheSystemsNamesParse) {
  CommitRecord record;
  record.steps = {{CommitStep::Kind::kReplace, "CL.DTA.cmt~Ab3dE9", "CL.DTA"},
                  {CommitStep::Kind::kMove, "CL.HDR", "NEW!.HDR"},
                  {CommitStep::Kind::kRemove, "", "CL.KEY"}};
  const std::string text = FormatCommitRecord(record);
  EXPECT_EQ(text, "KX-COMMIT 1\r\nR CL.DTA.cmt~Ab3dE9 CL.DTA\r\nM CL.HDR NEW!.HDR\r\nD CL.KEY\r\nEND\r\n");
  const std::optional<CommitRecord> back = ParseCommitRecord(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->steps.size(), 3u);
  EXPECT_EQ(back->steps[1].from, "CL.HDR");
  EXPECT_EQ(InvolvedDatabases(*back, 'A'), (std::vector<std::string>{"A:CL", "A:NEW!"}));

  for (const char* bad : {
           "",
           "KX-COMMIT 1\r\nEND\r\n",                                     // no step
           "KX-COMMIT 1\r\nD CL.KEY\r\n",                                // cut short
           "KX-COMMIT 1\r\nD CL.KEY\nEND\n",                             // other line ends
           "KX-COMMIT 2\r\nD CL.KEY\r\nEND\r\n",                         // another version
           "KX-COMMIT 1\r\nD ../CL.KEY\r\nEND\r\n",                      // outside the folder
           "KX-COMMIT 1\r\nD /etc/passwd\r\nEND\r\n",
           "KX-COMMIT 1\r\nD CL.LCK\r\nEND\r\n",                         // not a database file
           "KX-COMMIT 1\r\nD cl.dta\r\nEND\r\n",
           "KX-COMMIT 1\r\nR CL.DTA.new~Ab3dE9 CL.DTA\r\nEND\r\n",       // not a commit's file
           "KX-COMMIT 1\r\nR CL.INX.cmt~Ab3dE9 CL.DTA\r\nEND\r\n",       // another file's
           "KX-COMMIT 1\r\nR CL.DTA.cmt~A/3dE9 CL.DTA\r\nEND\r\n",
           "KX-COMMIT 1\r\nM CL.DTA CL.DTA\r\nEND\r\n",
           "KX-COMMIT 1\r\nD CL.DTA\r\nD CL.DTA\r\nEND\r\n",             // a name made twice
           "KX-COMMIT 1\r\nM CL.DTA B.DTA\r\nR CL.DTA.cmt~Ab3dE9 CL.DTA\r\nEND\r\n",  // moved, then made
           "KX-COMMIT 1\r\nX CL.DTA\r\nEND\r\n",
           "KX-COMMIT 1\r\nD CL.KEY\r\nEND\r\nD CL.DTA\r\n",
       }) {
    EXPECT_FALSE(ParseCommitRecord(bad)) << bad;
  }
}

// A record that is a link, a FIFO, bytes that do not parse or names outside
// the system's names refuses the database it is named after, and nothing
// is done with it: every file stays as it was. One named after another
// database is that database's business.
TEST(DatabaseCommit, ADamagedOrPlantedRecordIsRefusedNeverFollowed) {
  const std::string moves_data_away = "KX-COMMIT 1\r\nM CL.DTA GONE.DTA\r\nEND\r\n";
  const struct Case {
    const char* what;
    std::function<void(HeadlessMachine&)> plant;
    bool refused;
    std::string problem;
  } cases[] = {
      {"a link to a record", [&](HeadlessMachine& m) {
         m.WriteFile("B:REC.CMT", moves_data_away);
         fs::create_symlink(m.DrivePath('B') / "REC.CMT", m.DrivePath('A') / "CL.CMT");
       }, true, "A:CL.CMT: Not a Regular File"},
      {"a FIFO", [](HeadlessMachine& m) { ASSERT_EQ(::mkfifo((m.DrivePath('A') / "CL.CMT").c_str(), 0600), 0); },
       true, "A:CL.CMT: Not a Regular File"},
      {"a folder", [](HeadlessMachine& m) { fs::create_directory(m.DrivePath('A') / "CL.CMT"); },
       true, "A:CL.CMT: Not a Regular File"},
      {"bytes that do not parse", [](HeadlessMachine& m) { m.WriteFile("A:CL.CMT", "R CL.DTA\r\n"); }, true,
       "A:CL.CMT is damaged and was not used."},
      {"a name outside the folder", [](HeadlessMachine& m) {
         m.WriteFile("A:CL.CMT", "KX-COMMIT 1\r\nM ../B/OUT.DTA CL.DTA\r\nEND\r\n");
       }, true, "A:CL.CMT is damaged and was not used."},
      {"a record of other databases under its name", [&](HeadlessMachine& m) {
         m.WriteFile("A:CL.CMT", "KX-COMMIT 1\r\nD OTHER.DTA\r\nEND\r\n");
       }, true, "A:CL.CMT is damaged and was not used."},
      {"a damaged record of another database", [](HeadlessMachine& m) { m.WriteFile("A:OTHER.CMT", "junk"); },
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteSampleDatabase(m, "A:CL", kFields, kOld);
    m.WriteFile("B:OUT.DTA", "outside");
    c.plant(m);
    const Files before = RegularFiles(m);
    const OpenedDatabase opened = OpenDatabase(m.drives, m.locks, "A:CL", LockMode::kShared, nullptr);
    EXPECT_EQ(opened.refusal, c.refused ? OpenRefusal::kUnfinishedChange : OpenRefusal::kNone);
    EXPECT_EQ(opened.problem, c.problem);
    EXPECT_EQ(m.locks.size(), c.refused ? 0u : 1u);
    EXPECT_EQ(RegularFiles(m), before);
    EXPECT_EQ(m.drives.ListFiles('A'), (std::vector<std::string>{"CL.DTA", "CL.HDR", "CL.INX"}));
  }
}

// A reader that meets a record takes the writer's lock to finish it, then
// goes on as a reader, sharing the database; while another run holds a
// database the record involves, the reader is told the database is in use
// and nothing is done.
TEST(DatabaseCommit, AReaderFinishesALeftRecordUnderTheWritersLock) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:OLD", kFields, kOld);
  const Files before = m.DriveFiles();
  // A rename killed as soon as its record was written.
  const Change rename{"a rename", nullptr, [](const Drives& d) {
                        DatabaseCommit commit(d, "A:OLD");
                        for (const char* ext : {".DTA", ".INX", ".HDR"}) commit.Move(std::string("A:OLD") + ext, std::string("A:MOVED") + ext);
                        commit.Commit();
                      }, {}};
  // Operation 2 is the record's rename into place, 3 the first move.
  ASSERT_EQ(StopInChild(m, rename, 3, FaultAction::kKillOutright), kKilledExitStatus);
  ASSERT_TRUE(m.FileExists("A:OLD.CMT"));

  DatabaseLocks other;
  ASSERT_EQ(other.Lock(m.drives, "A:MOVED", LockMode::kShared), LockResult::kHeld);
  const OpenedDatabase refused = OpenDatabase(m.drives, m.locks, "A:OLD", LockMode::kShared, nullptr);
  EXPECT_EQ(refused.refusal, OpenRefusal::kInUse);
  EXPECT_EQ(m.locks.size(), 0u);
  EXPECT_TRUE(m.FileExists("A:OLD.CMT"));
  other.ReleaseAll();

  const OpenedDatabase moved = OpenDatabase(m.drives, m.locks, "A:MOVED", LockMode::kShared, nullptr);
  ASSERT_TRUE(moved.ok()) << RefusalMessage(moved);
  EXPECT_TRUE(m.locks.Holds(m.drives, "A:MOVED", LockMode::kShared));
  EXPECT_FALSE(m.locks.Holds(m.drives, "A:MOVED", LockMode::kExclusive));
  EXPECT_FALSE(m.locks.Holds(m.drives, "A:OLD", LockMode::kShared));
  ASSERT_EQ(other.Lock(m.drives, "A:MOVED", LockMode::kShared), LockResult::kHeld) << "readers share it again";
  EXPECT_FALSE(m.FileExists("A:OLD.CMT"));
  EXPECT_FALSE(m.FileExists("A:OLD.HDR"));
  for (const char* ext : {".DTA", ".INX", ".HDR"}) {
    EXPECT_EQ(m.ReadFile(std::string("A:MOVED") + ext), before.at(std::string("A:OLD") + ext)) << ext;
  }
}

// The temporary files of a commit killed before its record was written are
// no one's: the next writer removes them; one a live run holds stays.
TEST(DatabaseCommit, TemporaryFilesOfAKilledCommitGoWithTheNextWriter) {
  HeadlessMachine m;
  const Change change = Changes().back();
  change.setup(m);
  const Files before = m.DriveFiles();
  // Operation 3 is the record's first write: both new files are there.
  ASSERT_EQ(StopInChild(m, change, 3, FaultAction::kKillOutright), kKilledExitStatus);
  EXPECT_GE(m.DriveFiles().size(), before.size() + 2);
  // Another database's open leaves them be.
  DatabaseLocks locks;
  ASSERT_TRUE(OpenDatabase(m.drives, locks, "A:NEW", LockMode::kExclusive, nullptr).ok());
  EXPECT_GE(m.DriveFiles().size(), before.size() + 2);

  DatabaseCommit live(m.drives, "A:OLD");
  live.Replace("A:OLD.KEY").Append("\"ADD\"\r\n");
  const OpenedDatabase opened = OpenDatabase(m.drives, m.locks, "A:OLD", LockMode::kExclusive, nullptr);
  ASSERT_TRUE(opened.ok()) << RefusalMessage(opened);
  EXPECT_EQ(m.DriveFiles().size(), before.size() + 1) << "the live run's file stays";
  live.Commit();
  EXPECT_EQ(m.ReadFile("A:OLD.KEY"), "\"ADD\"\r\n");
}

}  // namespace
}  // namespace kx
