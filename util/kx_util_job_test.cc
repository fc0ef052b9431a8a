// The utilities from the command line: what each tells when done, a
// protected copy byte for byte with its code from a file, and a job that a
// failing disk stops leaves the source whole, no target and the first
// database of a merge as it was.
#include <gtest/gtest.h>

#include <cerrno>

#include "common/database/open_database.h"
#include "platform/files/database_lock.h"
#include "platform/files/fault_injection.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"
#include "util/kx_util.h"
#include "util/util_test_fixture.h"

namespace kx {
namespace {

TEST(UtilJob, EachUtilityTellsWhatItDid) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* summary;
  };
  const Case cases[] = {
      {"copy", {"copy", "a:clients", "b:backup"}, "A:CLIENTS: 120 records copied to B:BACKUP\n"},
      {"rename", {"rename", "A:CLIENTS", "a:new"}, "A:CLIENTS: renamed to A:NEW\n"},
      {"delete", {"delete", "A:CLIENTS"}, "A:CLIENTS: deleted\n"},
      {"delete without an index", {"delete", "B:SECOND"}, "B:SECOND: deleted (B:SECOND.INX was not there)\n"},
      {"merge", {"merge", "A:CLIENTS", "B:SECOND"}, "A:CLIENTS: 1 record merged from B:SECOND, 121 in all\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    WriteDatabase(m, "A:CLIENTS", MakeDatabase(kTwoFields, 120, "CLI"));
    DatabaseBytes second = MakeDatabase(kTwoFields, 1, "SEC");
    WriteDatabase(m, "B:SECOND", second);
    if (std::string(c.what) == "delete without an index") std::filesystem::remove(m.drives.Resolve("B:SECOND.INX"));
    const JobResult job = m.RunJob(KxUtilJob, c.args);
    EXPECT_EQ(job.status, kJobDone);
    EXPECT_EQ(job.err, c.summary);
    EXPECT_EQ(job.out, "");
    EXPECT_TRUE(StrayFiles(m).empty());
  }
}

TEST(UtilJob, AProtectedCopyIsTheSourceByteForByte) {
  HeadlessMachine m;
  const DatabaseBytes pay = MakeDatabase(kTwoFields, 30, "PAY", "secret");
  WriteDatabase(m, "A:PAY!", pay);
  const JobResult job = m.RunJob(KxUtilJob, {"copy", "A:PAY!", "B:PAY!", "--code-file", WriteCodeFile(m, "secret")});
  EXPECT_EQ(job.status, kJobDone) << job.err;
  EXPECT_TRUE(ReadDatabase(m, "B:PAY!") == pay);
  EXPECT_TRUE(ReadDatabase(m, "A:PAY!") == pay);
}

// A failing device at each write, rename and delete in turn: the job fails
// with the error, and no half of its work is left.
TEST(UtilJob, AFailureLeavesNothingHalfDone) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {"copy", {"copy", "A:CLIENTS", "B:SECOND", "--replace"}, "kx-util: B:SECOND was not created: "},
      {"merge", {"merge", "A:CLIENTS", "B:SECOND"}, "kx-util: the merge failed: "},
  };
  for (const Case& c : cases) {
    int failed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", failing operation " + std::to_string(n));
      HeadlessMachine m;
      const DatabaseBytes clients = MakeDatabase(kTwoFields, 120, "CLI");
      const DatabaseBytes second = MakeDatabase(kTwoFields, 70, "SEC");
      WriteDatabase(m, "A:CLIENTS", clients);
      WriteDatabase(m, "B:SECOND", second);
      JobResult job;
      bool triggered;
      {
        ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = EIO});
        job = m.RunJob(KxUtilJob, c.args);
        triggered = FileFaultTriggered();
      }
      EXPECT_TRUE(StrayFiles(m).empty());
      // A step of the commit that fails is carried out again.
      if (job.status == kJobDone) {
        if (!triggered) break;
        continue;
      }
      ++failed;
      EXPECT_EQ(job.status, kJobFailed);
      EXPECT_EQ(job.err.rfind(c.says, 0), 0u) << job.err;
      EXPECT_TRUE(ReadDatabase(m, "A:CLIENTS") == clients);
      EXPECT_TRUE(ReadDatabase(m, "B:SECOND") == second);
    }
    // The copy's four files and the merge's batches and index each failed,
    // and so did the commit record's write and rename.
    EXPECT_GE(failed, 5) << c.what;
  }
}

// A device that fails for good from one operation on: before the commit is
// recorded the job says nothing was made; after, the next open finishes the
// change, and the job says it stopped, never that nothing was made.
TEST(UtilJob, AChangeTheNextOpenFinishesIsNeverToldAsNotMade) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* db;  // the database the change makes
    const char* not_made;
    const char* stopped;
  };
  const Case cases[] = {
      {"copy", {"copy", "A:CLIENTS", "B:SECOND", "--replace"}, "B:SECOND", "kx-util: B:SECOND was not created: ",
       "kx-util: the copy to B:SECOND stopped: "},
      {"merge", {"merge", "A:CLIENTS", "B:SECOND"}, "A:CLIENTS", "kx-util: the merge failed: ",
       "kx-util: the merge failed: "},
  };
  for (const Case& c : cases) {
    int finished_later = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", failing from operation " + std::to_string(n));
      HeadlessMachine m;
      WriteDatabase(m, "A:CLIENTS", MakeDatabase(kTwoFields, 120, "CLI"));
      WriteDatabase(m, "B:SECOND", MakeDatabase(kTwoFields, 70, "SEC"));
      const DatabaseBytes before = ReadDatabase(m, c.db);
      JobResult job;
      bool triggered;
      {
        ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = EIO, .keep_failing = true});
        job = m.RunJob(KxUtilJob, c.args);
        triggered = FileFaultTriggered();
      }
      if (!triggered) break;
      ASSERT_EQ(job.status, kJobFailed) << job.err;
      {
        DatabaseLocks locks;
        const OpenedDatabase opened = OpenDatabase(m.drives, locks, c.db, LockMode::kExclusive, nullptr);
        ASSERT_TRUE(opened.ok()) << RefusalMessage(opened);
      }
      const bool made = !(ReadDatabase(m, c.db) == before);
      finished_later += made;
      EXPECT_EQ(job.err.rfind(made ? c.stopped : c.not_made, 0), 0u) << job.err;
      EXPECT_EQ(job.err.find("is finished when it is next opened") != std::string::npos, made) << job.err;
    }
    EXPECT_GT(finished_later, 0) << c.what;
  }
}

}  // namespace
}  // namespace kx
