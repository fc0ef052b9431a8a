/*
 * Opens databases on a machine built for each test and looks at three results: the refusal, its
 * message and the locks left held. A second DatabaseLocks object stands for another program, so a
 * conflict arises within one process. The tests go from a plain success through a table of
 * refusals and shared use to databases handed over in a ChainContext, where the layout comes from
 * the context instead of the header.
 */
#include "common/database/open_database.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Both lengths lie within 1 to 65; the hand-over test pushes the second one just past that limit.
const std::vector<FieldDef> kFields = {{"NAME", 15}, {"CITY", 10}};

// The key step for databases without an access code: a default key, which is not active.
ScrambleKey NoKey() { return ScrambleKey{}; }

TEST(OpenDatabase, OpensWithTheLockHeldAndTheLayoutRead) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:SAFE!", kFields, {{"ADAMS", "BOSTON"}}, "KX");
  DatabaseLocks other;
  bool held_at_the_step = false;
  // The step looks at the lock itself while it runs, so the test fails if the key were asked for
  // before the lock was taken.
  const OpenedDatabase opened = OpenDatabase(m.drives, m.locks, "A:SAFE!", LockMode::kExclusive, [&] {
    // The code is asked for once the database is the program's.
    held_at_the_step = m.locks.Holds(m.drives, "A:SAFE!", LockMode::kExclusive);
    return DeriveKey("KX");
  });
  ASSERT_TRUE(opened.ok()) << RefusalMessage(opened);
  EXPECT_TRUE(held_at_the_step);
  EXPECT_EQ(opened.layout.fields, kFields);
  EXPECT_TRUE(opened.key.active);
  // Even a reader is turned away, which shows that the writer's lock outlives the call and is not
  // dropped when OpenDatabase returns.
  EXPECT_EQ(other.Lock(m.drives, "A:SAFE!", LockMode::kShared), LockResult::kInUse);
}

// Each case prepares a drive, asks for the writer's lock and names the exact message expected, so
// a changed wording of RefusalMessage fails here too.
TEST(OpenDatabase, EachRefusalHoldsNothingAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(HeadlessMachine&)> setup;
    std::string db;
    std::string code;
    OpenRefusal refusal;
    std::string message;
  } cases[] = {
      {"no header", [](HeadlessMachine&) {}, "A:NONE", "", OpenRefusal::kMissing,
       "There is no database A:NONE (A:NONE.HDR was not found)."},
      {"a drive not ready", [](HeadlessMachine&) {}, "E:NONE", "", OpenRefusal::kMissing,
       "There is no database E:NONE (E:NONE.HDR was not found)."},
      {"a bad name", [](HeadlessMachine&) {}, "A:TOO-LONG-NAME", "", OpenRefusal::kMissing,
       "There is no database A:TOO-LONG-NAME (A:TOO-LONG-NAME.HDR was not found)."},
      {"a wrong code", [](HeadlessMachine& m) { WriteSampleDatabase(m, "A:SAFE!", kFields, {}, "KX"); }, "A:SAFE!",
       "XY", OpenRefusal::kWrongCode, "The access code does not open A:SAFE!."},
      {"an empty header", [](HeadlessMachine& m) { m.WriteFile("A:DB.HDR", ""); }, "A:DB", "",
       OpenRefusal::kDamaged, "A:DB.HDR is damaged: it defines no field."},
      {"a length out of range", [](HeadlessMachine& m) { m.WriteFile("A:DB.HDR", "NAME\r\n 66\r\n"); }, "A:DB", "",
       OpenRefusal::kDamaged, "A:DB.HDR is damaged: its field lengths are not 1 to 65."},
      {"a header that is a link",
       [](HeadlessMachine& m) { fs::create_symlink("/etc/passwd", m.DrivePath('A') / "DB.HDR"); }, "A:DB", "",
       OpenRefusal::kUnreadable, "A:DB.HDR: Not a Regular File"},
      {"a lock file that is a FIFO",
       [](HeadlessMachine& m) {
         // The header must be good here, so that the lock file alone can cause the refusal.
         WriteSampleDatabase(m, "A:DB", kFields, {});
         ::mkfifo((m.DrivePath('A') / "DB.LCK").c_str(), 0600);
       },
       "A:DB", "", OpenRefusal::kLockUnusable, "A:DB.LCK: Not a Regular File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine for each case keeps the files and locks of one from reaching the next. It
    // has drives A and B only, which is what makes E: a drive not ready.
    HeadlessMachine m("AB");
    c.setup(m);
    const std::string code = c.code;
    const OpenedDatabase opened =
        OpenDatabase(m.drives, m.locks, c.db, LockMode::kExclusive, [&] { return DeriveKey(code); });
    EXPECT_EQ(opened.refusal, c.refusal);
    EXPECT_EQ(RefusalMessage(opened), c.message);
    // Covers the refusals found after the lock was taken, such as the wrong code: they have to let
    // it go again.
    EXPECT_EQ(m.locks.size(), 0u);
    // In the wrong code case the step did derive a key from XY, yet the refused result must not
    // carry it.
    EXPECT_FALSE(opened.key.active);
  }
}

TEST(OpenDatabase, ADatabaseInUseIsRefusedAndAReaderSharesIt) {
  HeadlessMachine m;
  WriteSampleDatabase(m, "A:DB", kFields, {});
  DatabaseLocks other;
  // A reader's lock is enough to refuse a writer, while a second reader still gets in further
  // down.
  ASSERT_EQ(other.Lock(m.drives, "A:DB", LockMode::kShared), LockResult::kHeld);
  bool asked = false;
  const OpenedDatabase refused = OpenDatabase(m.drives, m.locks, "A:DB", LockMode::kExclusive, [&] {
    asked = true;
    return NoKey();
  });
  EXPECT_EQ(refused.refusal, OpenRefusal::kInUse);
  EXPECT_EQ(RefusalMessage(refused), "A:DB is in use by another program");
  EXPECT_FALSE(asked) << "no code is asked for a database that cannot be had";
  EXPECT_TRUE(OpenDatabase(m.drives, m.locks, "A:DB", LockMode::kShared, NoKey).ok());

  // Claiming asks for the writer's lock, so the other program's reader's lock stands in its way.
  EXPECT_EQ(ClaimDatabase(m.drives, m.locks, "A:DB").refusal, OpenRefusal::kInUse);
  // No file of A:NEW exists, and the claim succeeds all the same; the next line shows that it
  // really holds the lock.
  EXPECT_EQ(ClaimDatabase(m.drives, m.locks, "A:NEW").refusal, OpenRefusal::kNone);
  EXPECT_EQ(other.Lock(m.drives, "A:NEW", LockMode::kShared), LockResult::kInUse);
}

TEST(OpenDatabase, AHandedDatabaseTakesItsLayoutFromTheContextAndChecksTheCode) {
  HeadlessMachine m;
  // Besides writing the files, this leaves m.context naming the database, as a handing program
  // would.
  OpenSampleDatabase(m, "A:DB", kFields, {{"ADAMS", "BOSTON"}});
  OpenedDatabase opened = OpenHandedDatabase(m.drives, m.locks, m.context, LockMode::kShared);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened.layout.fields, kFields);
  // Lets go of the first success, so that the count of locks after the wrong code can be compared
  // with zero.
  m.locks.ReleaseAll();

  ChainContext bad = m.context;
  // The longest field allowed is 65, so 66 makes the context unusable although the header on the
  // drive is still good.
  bad.field_lengths[1] = 66;
  EXPECT_EQ(OpenHandedDatabase(m.drives, m.locks, bad, LockMode::kShared).refusal, OpenRefusal::kMissing);
  bad = m.context;
  // Here the field lengths are right and only the entry size disagrees with them; that alone
  // refuses the context.
  bad.entry_size = 99;
  EXPECT_EQ(OpenHandedDatabase(m.drives, m.locks, bad, LockMode::kShared).refusal, OpenRefusal::kMissing);

  WriteSampleDatabase(m, "A:SAFE!", kFields, {}, "KX");
  // A:SAFE! has the same fields as A:DB, so the copied context fits it and only the access code
  // decides the outcome.
  ChainContext safe = m.context;
  safe.database = "A:SAFE!";
  safe.access_code = "XY";
  EXPECT_EQ(OpenHandedDatabase(m.drives, m.locks, safe, LockMode::kShared).refusal, OpenRefusal::kWrongCode);
  EXPECT_EQ(m.locks.size(), 0u);
  safe.access_code = "KX";
  EXPECT_TRUE(OpenHandedDatabase(m.drives, m.locks, safe, LockMode::kShared).ok());
}

}  // namespace
}  // namespace kx
