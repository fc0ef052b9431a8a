#include "platform/files/database_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/files/file_error.h"
#include "platform/program_start.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"

namespace kx {
namespace {

constexpr char kDb[] = "A:CONC";

// Each table stands for a program of its own: a flock taken through one
// open of the lock file conflicts with one taken through another, in one
// process as across two.
TEST(DatabaseLocks, ReadersShareAndAWriterExcludesEveryone) {
  struct Case {
    LockMode first, second;
    bool second_gets_it;
  } cases[] = {
      {LockMode::kShared, LockMode::kShared, true},
      {LockMode::kShared, LockMode::kExclusive, false},
      {LockMode::kExclusive, LockMode::kShared, false},
      {LockMode::kExclusive, LockMode::kExclusive, false},
  };
  HeadlessMachine m;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.first) << " then " << static_cast<int>(c.second));
    DatabaseLocks one, two;
    ASSERT_EQ(one.Lock(m.drives, kDb, c.first), LockResult::kHeld);
    EXPECT_EQ(two.Lock(m.drives, kDb, c.second) == LockResult::kHeld, c.second_gets_it);
    EXPECT_EQ(two.size(), c.second_gets_it ? 1u : 0u) << "a refusal holds nothing";
    // The first program may ask again for what it has, or for less.
    EXPECT_EQ(one.Lock(m.drives, kDb, c.first), LockResult::kHeld);
    EXPECT_EQ(one.Lock(m.drives, kDb, LockMode::kShared), LockResult::kHeld);
    // Once the first lets go, the second gets it.
    one.Unlock(m.drives, kDb);
    EXPECT_EQ(two.Lock(m.drives, kDb, c.second), LockResult::kHeld);
  }
}

// A name that leads to no file says so, and holds nothing: the work that
// follows meets the name's own error.
TEST(DatabaseLocks, ANameWithNoFileBehindItHoldsNothing) {
  HeadlessMachine m;
  DatabaseLocks locks;
  for (const char* db : {"Q:CONC", "A:", "A:BAD NAME"}) {
    EXPECT_EQ(locks.Lock(m.drives, db, LockMode::kExclusive), LockResult::kNothingToLock) << db;
  }
  EXPECT_EQ(locks.size(), 0u);
}

TEST(DatabaseLocks, TheLockFileBelongsToTheDatabaseNameAndIsNeverListed) {
  HeadlessMachine m;
  m.WriteFile("A:CONC.HDR", "NAME\r\n 5\r\n");
  DatabaseLocks locks;
  ASSERT_EQ(locks.Lock(m.drives, kDb, LockMode::kExclusive), LockResult::kHeld);
  EXPECT_TRUE(std::filesystem::is_regular_file(m.DrivePath('A') / "CONC.LCK"));
  EXPECT_EQ(m.drives.ListFiles('A'), std::vector<std::string>{"CONC.HDR"});
  EXPECT_EQ(m.drives.List('A', "HDR"), std::vector<std::string>{"CONC"});
  // Other databases, and the same name on another drive, are not locked.
  DatabaseLocks other;
  EXPECT_EQ(other.Lock(m.drives, "A:CONC2", LockMode::kExclusive), LockResult::kHeld);
  EXPECT_EQ(other.Lock(m.drives, "B:CONC", LockMode::kExclusive), LockResult::kHeld);
  // Released, the file stays: it is harmless and keeps its place.
  locks.ReleaseAll();
  EXPECT_TRUE(std::filesystem::exists(m.DrivePath('A') / "CONC.LCK"));
}

TEST(DatabaseLocks, APlantedLinkOrFifoIsNeverFollowed) {
  HeadlessMachine m;
  const std::filesystem::path outside = m.root() / "outside";
  std::filesystem::create_symlink(outside, m.DrivePath('A') / "LNK.LCK");
  ASSERT_EQ(::mkfifo((m.DrivePath('A') / "FIFO.LCK").c_str(), 0600), 0);
  DatabaseLocks locks;
  for (const char* db : {"A:LNK", "A:FIFO"}) {
    SCOPED_TRACE(db);
    int error = 0;
    try {
      locks.Lock(m.drives, db, LockMode::kExclusive);
    } catch (const FileError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, err::kNotRegularFile);
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(locks.size(), 0u);
}

TEST(DatabaseLocks, AnUpgradeRefusedKeepsTheSharedLock) {
  HeadlessMachine m;
  DatabaseLocks mine, reader, writer;
  ASSERT_EQ(mine.Lock(m.drives, kDb, LockMode::kShared), LockResult::kHeld);
  ASSERT_EQ(reader.Lock(m.drives, kDb, LockMode::kShared), LockResult::kHeld);
  EXPECT_EQ(mine.Lock(m.drives, kDb, LockMode::kExclusive), LockResult::kInUse);
  // Still a reader: no writer gets in.
  EXPECT_TRUE(mine.Holds(m.drives, kDb, LockMode::kShared));
  EXPECT_EQ(writer.Lock(m.drives, kDb, LockMode::kExclusive), LockResult::kInUse);
  reader.ReleaseAll();
  EXPECT_EQ(mine.Lock(m.drives, kDb, LockMode::kExclusive), LockResult::kHeld);
  EXPECT_EQ(reader.Lock(m.drives, kDb, LockMode::kShared), LockResult::kInUse);
}

TEST(DatabaseLocks, AScopeReleasesOnlyWhatItTook) {
  HeadlessMachine m;
  DatabaseLocks locks, other;
  ASSERT_EQ(locks.Lock(m.drives, "A:HANDED", LockMode::kExclusive), LockResult::kHeld);
  {
    LockScope scope(locks, m.drives);
    EXPECT_EQ(scope.Take("A:HANDED", LockMode::kShared), LockResult::kHeld);
    EXPECT_EQ(scope.Take("A:SOURCE", LockMode::kShared), LockResult::kHeld);
    EXPECT_EQ(scope.Take("A:KEPT", LockMode::kExclusive), LockResult::kHeld);
    scope.Keep("A:KEPT");
  }
  EXPECT_TRUE(locks.Holds(m.drives, "A:HANDED", LockMode::kExclusive));
  EXPECT_TRUE(locks.Holds(m.drives, "A:KEPT", LockMode::kExclusive));
  EXPECT_FALSE(locks.Holds(m.drives, "A:SOURCE", LockMode::kShared));
  EXPECT_EQ(other.Lock(m.drives, "A:SOURCE", LockMode::kExclusive), LockResult::kHeld);
}

// The hand-over across a real exec: the next program finds the lock at the
// same strength, and nobody could take it in between; every other lock is
// gone before the exec.
TEST(DatabaseLocks, TheContextDatabaseLockCrossesTheExec) {
  HeadlessMachine m;
  for (LockMode mode : {LockMode::kExclusive, LockMode::kShared}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ChildResult child = RunInChild([&] {
      if (::chdir(m.root().c_str()) != 0) return;
      DatabaseLocks& locks = ProcessDatabaseLocks();
      if (locks.Lock(m.drives, kDb, mode) != LockResult::kHeld ||
          locks.Lock(m.drives, "A:OTHER", LockMode::kExclusive) != LockResult::kHeld) {
        return;
      }
      ChainContext context;
      context.database = kDb;
      locks.PrepareHandOver(m.drives, kDb);
      StartProgram("KX-LOCK-PROBE", EncodeContext(context));
    });
    EXPECT_EQ(child.exit_status, 0);
    EXPECT_EQ(child.output, mode == LockMode::kExclusive ? "held X excluded" : "held S open");
    // The probe has ended: its lock went with it, and the other lock was
    // never carried.
    DatabaseLocks after;
    EXPECT_EQ(after.Lock(m.drives, kDb, LockMode::kExclusive), LockResult::kHeld);
    EXPECT_EQ(after.Lock(m.drives, "A:OTHER", LockMode::kExclusive), LockResult::kHeld);
  }
}

// A note that names a descriptor which is not the database's lock file (a
// lock of another database, a forged number) is not trusted.
TEST(DatabaseLocks, AHandedDescriptorOfAnotherFileIsNotAdopted) {
  HeadlessMachine m;
  ChildResult child = RunInChild([&] {
    if (::chdir(m.root().c_str()) != 0) return;
    DatabaseLocks& locks = ProcessDatabaseLocks();
    if (locks.Lock(m.drives, "A:OTHER", LockMode::kExclusive) != LockResult::kHeld) return;
    locks.PrepareHandOver(m.drives, "A:OTHER");
    ChainContext context;
    context.database = kDb;  // the context names another database
    StartProgram("KX-LOCK-PROBE", EncodeContext(context));
  });
  EXPECT_EQ(child.exit_status, 0);
  EXPECT_EQ(child.output, "none open");
}

}  // namespace
}  // namespace kx
