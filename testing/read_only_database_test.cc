// Databases that can only be read: on a read-only mount (a backup disc, a
// read-only share) and in a folder the user may not write. They open for
// reading: kx-base shows, finds and lists them, a command that would change
// one says so and changes nothing, and kx-fix, kx-sort, kx-impor and a
// merge refuse them.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/kx_base.h"
#include "base/record_test_fixture.h"
#include "common/database/open_database.h"
#include "fix/kx_fix.h"
#include "import/kx_impor.h"
#include "sort/kx_sort.h"
#include "util/kx_util.h"
#include "print/kx_print.h"
#include "platform/files/database_lock.h"
#include "testing/child_process.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// A folder bound onto itself read-only while the object lives (root only).
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const fs::path& folder) : folder_(folder) {
    if (::geteuid() != 0) {
      why_not_ = "a read-only bind mount needs root";
      return;
    }
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      why_not_ = std::string("cannot bind the folder: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      why_not_ = std::string("cannot make the mount read-only: ") + std::strerror(errno);
    }
  }
  ~ReadOnlyMount() {
    if (mounted_ && ::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  bool read_only() const { return mounted_ && why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string why_not_;
};

constexpr char kReadOnly[] = "A:CLIENTS is read-only";

// kx-base on A:CLIENTS, then `script`; the screen afterwards.
std::string Base(HeadlessMachine& m, const std::string& script) {
  m.Run(RunKxBase, "a{ENTER}clients{ENTER}" + script);
  const std::string screen = m.console.Dump();
  m.locks.ReleaseAll();
  return screen;
}

// A:CLIENTS, and on drive B what would be imported or merged into it.
void ClientsAndInput(HeadlessMachine& m) {
  MakeClients(m, FiveClients());
  m.WriteFile("B:NAMES.WS", "\"GREEN\",\"DALLAS\",75201\r\n");
  WriteSampleDatabase(m, "B:MORE", {{"NAME", 15}, {"CITY", 10}, {"ZIP", 5}}, {{"YATES", "YORK", "10001"}});
}

// What kx-base and kx-fix do with a database that can only be read; the
// drive is the same afterwards.
void ExpectOnlyRead(HeadlessMachine& m) {
  const auto before = m.DriveFiles();
  EXPECT_NE(Base(m, "").find("A:CLIENTS: 5 Records"), std::string::npos) << m.console.Dump();
  EXPECT_NE(Base(m, "DIS{ENTER}#4{ENTER}").find("CHICAGO"), std::string::npos) << m.console.Dump();
  EXPECT_NE(Base(m, "FIN{ENTER}CITY{ENTER}DEN{ENTER}").find("JONES"), std::string::npos) << m.console.Dump();
  // LIS hands the database over to the report program, which reads it.
  const RunResult listed =
      m.RunChain({{"KX-BASE", RunKxBase}, {"KX-PRINT", RunKxPrint}}, "KX-BASE", "a{ENTER}clients{ENTER}LIS{ENTER}");
  EXPECT_TRUE(listed.keys_ran_out) << listed.exit.error << m.console.Dump();
  EXPECT_EQ(m.last_program, "KX-PRINT") << m.console.Dump();
  m.locks.ReleaseAll();
  for (const char* command : {"ADD", "MOD", "DEL", "NAM", "KEY", "SOR"}) {
    SCOPED_TRACE(command);
    const std::string screen = Base(m, std::string(command) + "{ENTER}");
    EXPECT_NE(screen.find(kReadOnly), std::string::npos) << screen;
    // Answered, the message leads back to the command question.
    m.Run(RunKxBase, "a{ENTER}clients{ENTER}" + std::string(command) + "{ENTER}{ENTER}");
    EXPECT_EQ(m.console.RowText(25).substr(0, 13), "Your Command:") << m.console.Dump();
    m.locks.ReleaseAll();
  }
  EXPECT_NE(m.RunLinesShown(KxFix, "A\nCLIENTS\n").find("A:CLIENTS is read-only; nothing was changed."),
            std::string::npos);
  const JobResult job = m.RunJob(KxFixJob, {"A:CLIENTS"});
  EXPECT_EQ(job.status, 1);
  EXPECT_NE(job.err.find(kReadOnly), std::string::npos) << job.err;
  // The sort (as kx-base hands the database over), the import run and a
  // merge into it: refused with the same words, dialogue and job alike.
  Base(m, "");
  m.Run(RunKxSort, "");
  EXPECT_NE(m.console.Dump().find(kReadOnly), std::string::npos) << m.console.Dump();
  m.locks.ReleaseAll();
  const JobResult import = m.RunJob(KxImporJob, {"B:NAMES.WS", "A:CLIENTS", "--format", "mailmerge", "--add"});
  EXPECT_EQ(import.status, 1);
  EXPECT_NE(import.err.find(kReadOnly), std::string::npos) << import.err;
  m.Run(RunKxUtil, "5{ENTER}a{ENTER}clients{ENTER}");
  EXPECT_NE(m.console.Dump().find(kReadOnly), std::string::npos) << m.console.Dump();
  m.locks.ReleaseAll();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"merge", "A:CLIENTS", "B:MORE"}, std::vector<std::string>{"A:CLIENTS", "--key", "NAME"}}) {
    const JobResult refused = m.RunJob(args[0] == "merge" ? KxUtilJob : KxSortJob, args);
    EXPECT_EQ(refused.status, 1) << args[0];
    EXPECT_NE(refused.err.find(kReadOnly), std::string::npos) << refused.err;
  }
  EXPECT_EQ(m.DriveFiles(), before);
}

// On a read-only mount, with its lock file (a reader's lock is taken on it)
// and without one (it is read unlocked, as a reader is where no lock file
// can be made).
TEST(ReadOnlyDatabase, OnAReadOnlyMountItIsReadAndNeverChanged) {
  for (const bool lock_file : {true, false}) {
    SCOPED_TRACE(lock_file ? "with its lock file" : "without a lock file");
    HeadlessMachine m;
    ClientsAndInput(m);
    if (lock_file) {
      DatabaseLocks locks;
      ASSERT_EQ(locks.Lock(m.drives, "A:CLIENTS", LockMode::kShared), LockResult::kHeld);
    }
    ReadOnlyMount mount(m.DrivePath('A'));
    if (!mount.read_only()) GTEST_SKIP() << mount.why_not();

    const OpenedDatabase opened = OpenDatabase(m.drives, m.locks, "A:CLIENTS", LockMode::kExclusive, nullptr);
    ASSERT_TRUE(opened.ok()) << RefusalMessage(opened);
    EXPECT_TRUE(opened.read_only);
    EXPECT_EQ(m.locks.Holds(m.drives, "A:CLIENTS", LockMode::kShared), lock_file);
    EXPECT_FALSE(m.locks.Holds(m.drives, "A:CLIENTS", LockMode::kExclusive));
    DatabaseLocks other;
    EXPECT_EQ(other.Lock(m.drives, "A:CLIENTS", LockMode::kShared),
              lock_file ? LockResult::kHeld : LockResult::kNothingToLock)
        << "readers share it";
    other.ReleaseAll();
    m.locks.ReleaseAll();
    EXPECT_EQ(ClaimDatabase(m.drives, m.locks, "A:NEWONE").refusal, OpenRefusal::kReadOnly);

    ExpectOnlyRead(m);
  }
}

// A change cut short on a disk that has become read-only cannot be
// finished: the database is refused with the reason, and nothing is touched.
TEST(ReadOnlyDatabase, ALeftCommitRecordOnAReadOnlyDiskIsRefusedWithItsReason) {
  HeadlessMachine m;
  MakeClients(m, FiveClients());
  m.WriteFile("A:CLIENTS.CMT", "KX-COMMIT 1\r\nD CLIENTS.KEY\r\nD CLIENTS.DTA\r\nEND\r\n");
  ReadOnlyMount mount(m.DrivePath('A'));
  if (!mount.read_only()) GTEST_SKIP() << mount.why_not();
  const auto before = m.DriveFiles();
  const std::string screen = Base(m, "");
  EXPECT_EQ(m.console.RowText(25), "A:CLIENTS.CMT: an unfinished change; the disk is read-only. Press [ENTER]:")
      << screen;
  // Answered, the database is asked for again.
  m.Run(RunKxBase, "a{ENTER}clients{ENTER}{ENTER}");
  EXPECT_EQ(m.console.RowText(25).substr(0, 35), "Which drive (A-H) for the Database:") << m.console.Dump();
  EXPECT_EQ(m.DriveFiles(), before);
}

// A folder the user may not write (0555), as a user who is not root: the
// same, in a child process running as nobody.
TEST(ReadOnlyDatabase, InAFolderTheUserMayNotWriteItIsReadAndNeverChanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  HeadlessMachine m;
  ClientsAndInput(m);
  fs::permissions(m.root(), fs::perms::all);
  ASSERT_EQ(::chmod(m.DrivePath('A').c_str(), 0555), 0);
  const ChildResult child = RunInChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ExpectOnlyRead(m);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  });
  EXPECT_EQ(child.exit_status, 0) << child.output;
  fs::permissions(m.DrivePath('A'), fs::perms::all);
}

}  // namespace
}  // namespace kx
