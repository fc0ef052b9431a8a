#include "platform/files/new_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/files/drives.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_error.h"
#include "testing/child_process.h"

namespace kx {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Put(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Names in the drive folder, the temporary files included.
std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-newfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directory(root_ / "data");
    std::filesystem::create_directory(root_ / "data" / "A");
    std::filesystem::create_directory(root_ / "outside");
  }
  void TearDown() override {
    DisarmFileFaults();
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path drive() const { return root_ / "data" / "A"; }
  std::filesystem::path outside() const { return root_ / "outside"; }
  std::filesystem::path root_;
};

TEST_F(NewFileTest, TargetChangesOnlyAtCommit) {
  Put(drive() / "CL.INX", "old");
  NewFile f;
  f.Create(drive() / "CL.INX");
  f.Append("new ");
  f.WriteAt(4, "bytes");
  EXPECT_EQ(f.size(), 9u);
  EXPECT_EQ(Slurp(drive() / "CL.INX"), "old");
  f.Commit();
  EXPECT_EQ(Slurp(drive() / "CL.INX"), "new bytes");
  EXPECT_EQ(FolderNames(drive()), std::vector<std::string>{"CL.INX"});
}

TEST_F(NewFileTest, DroppedBeforeCommitLeavesTargetAndNoTemporaryFile) {
  Put(drive() / "CL.INX", "old");
  {
    NewFile f;
    f.Create(drive() / "CL.INX");
    f.Append("half");
  }
  EXPECT_EQ(Slurp(drive() / "CL.INX"), "old");
  EXPECT_EQ(FolderNames(drive()), std::vector<std::string>{"CL.INX"});
}

TEST_F(NewFileTest, TemporaryNamesAreFreshAndNeverListed) {
  NewFile a, b;
  a.Create(drive() / "CL.INX");
  b.Create(drive() / "CL.INX");
  EXPECT_NE(a.temp_path(), b.temp_path());
  EXPECT_EQ(a.temp_path().parent_path(), drive());
  Drives drives(root_ / "data");
  EXPECT_TRUE(drives.List('A', "INX").empty());
}

// Links planted under the names the old writer used, and under the target
// names themselves: nothing outside the data folder is created or changed.
TEST_F(NewFileTest, PlantedLinksAreNeverFollowed) {
  Put(outside() / "victim", "precious");
  for (const char* name : {"CL.INX.new~", "CL.HDR.new~", "CL.KEY.new~", "CL.HDR", "CL.KEY"}) {
    std::filesystem::create_symlink(outside() / "victim", drive() / name);
  }
  std::filesystem::create_symlink(outside() / "missing", drive() / "CL.INX");  // dangling
  Drives drives(root_ / "data");
  drives.WriteFileAtomic("A:CL.INX", "index");
  drives.WriteFileAtomic("A:CL.HDR", "header");
  drives.WriteFileAtomic("A:CL.KEY", "keys");

  EXPECT_EQ(Slurp(outside() / "victim"), "precious");
  EXPECT_FALSE(std::filesystem::exists(outside() / "missing"));
  EXPECT_EQ(FolderNames(outside()), std::vector<std::string>{"victim"});
  for (const char* name : {"CL.INX", "CL.HDR", "CL.KEY"}) {
    EXPECT_FALSE(std::filesystem::is_symlink(drive() / name)) << name;
  }
  EXPECT_EQ(Slurp(drive() / "CL.INX"), "index");
  EXPECT_EQ(Slurp(drive() / "CL.HDR"), "header");
  EXPECT_EQ(Slurp(drive() / "CL.KEY"), "keys");
}

TEST_F(NewFileTest, EveryInjectedFaultLeavesTheOldFile) {
  Put(drive() / "CL.HDR", "old header");
  Drives drives(root_ / "data");
  for (int n = 1;; ++n) {
    ScopedFileFaults faults(FaultPlan{.fail_at = n});
    try {
      drives.WriteFileAtomic("A:CL.HDR", "new header");
    } catch (const FileError& e) {
      EXPECT_EQ(e.number(), err::kDiskFull);
      EXPECT_EQ(Slurp(drive() / "CL.HDR"), "old header") << "fault at " << n;
      EXPECT_EQ(FolderNames(drive()), std::vector<std::string>{"CL.HDR"}) << "fault at " << n;
      continue;
    }
    EXPECT_FALSE(FileFaultTriggered());
    EXPECT_EQ(n, 3);  // one write, one rename, then no operation is left to fail
    break;
  }
  EXPECT_EQ(Slurp(drive() / "CL.HDR"), "new header");
}

TEST_F(NewFileTest, FaultPlansCountOnlyTheChosenOperations) {
  Put(drive() / "X.DTA", "x");
  Drives drives(root_ / "data");
  {
    ScopedFileFaults faults(FaultPlan{.fail_at = 1, .error = EIO, .ops = static_cast<int>(FileOp::kRemove)});
    drives.WriteFileAtomic("A:Y.DTA", "y");  // a write and a rename: not counted
    EXPECT_EQ(FileOpsCounted(), 0);
    try {
      drives.Remove("A:X.DTA");
      ADD_FAILURE() << "the delete should have failed";
    } catch (const FileError& e) {
      EXPECT_EQ(e.number(), err::kDeviceIoError);
    }
    EXPECT_TRUE(std::filesystem::exists(drive() / "X.DTA"));
  }
  drives.Remove("A:X.DTA");
  EXPECT_FALSE(std::filesystem::exists(drive() / "X.DTA"));
}

TEST_F(NewFileTest, RenameMovesWithinTheDrivesAndRefusesBadNames) {
  Put(drive() / "OLD.HDR", "h");
  Drives drives(root_ / "data");
  drives.Rename("A:OLD.HDR", "A:NEW.HDR");
  EXPECT_FALSE(std::filesystem::exists(drive() / "OLD.HDR"));
  EXPECT_EQ(Slurp(drive() / "NEW.HDR"), "h");
  EXPECT_THROW(drives.Rename("A:NEW.HDR", "A:../X.HDR"), FileError);
  try {
    drives.Rename("A:MISSING.HDR", "A:OTHER.HDR");
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), err::kFileNotFound);
  }
}

// A file given a name only where none is: an existing file (or a link
// planted under the name) is never replaced, and the same bytes go under
// the next name tried.
TEST_F(NewFileTest, CommitNewNeverReplacesAFile) {
  Put(drive() / "JOB-1", "someone's");
  std::filesystem::create_symlink(outside() / "target", drive() / "JOB-2");
  NewFile f;
  f.Create(drive() / "JOB");
  f.Append("the job");
  EXPECT_FALSE(f.CommitNew(drive() / "JOB-1"));
  EXPECT_FALSE(f.CommitNew(drive() / "JOB-2"));
  EXPECT_TRUE(f.CommitNew(drive() / "JOB-3"));
  EXPECT_EQ(Slurp(drive() / "JOB-1"), "someone's");
  EXPECT_FALSE(std::filesystem::exists(outside() / "target"));
  EXPECT_EQ(Slurp(drive() / "JOB-3"), "the job");
  EXPECT_EQ(FolderNames(drive()), (std::vector<std::string>{"JOB-1", "JOB-2", "JOB-3"}));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// A temporary file belongs to the run that holds it: one left by a run that
// is gone is removed by the next writer of the same name; one a live run
// is writing (here or in another process) is never touched.
TEST_F(NewFileTest, StaleTemporariesOfTheNameGoAndLiveOnesStay) {
  const std::filesystem::path target = drive() / "OUT.LST";
  Put(drive() / "OUT.LST.new~Stale1", std::string(200000, 'x'));  // a killed run's
  Put(drive() / "OUT.LST.new~Held01", "another run's");
  Put(drive() / "OTHER.LST.new~Stale2", "another name's");
  Put(drive() / "OUT.LST.new~toolong", "not a name of ours");
  // Another process's live temporary file: its own open and flock.
  const int held = ::open((drive() / "OUT.LST.new~Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  NewFile live;
  live.Create(target);
  live.Append("live");
  NewFile next;
  next.Create(target);
  next.Append("next");

  const std::vector<std::string> names = FolderNames(drive());
  EXPECT_EQ(std::count(names.begin(), names.end(), "OUT.LST.new~Stale1"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "OUT.LST.new~Held01"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "OTHER.LST.new~Stale2"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "OUT.LST.new~toolong"), 1);
  EXPECT_TRUE(std::filesystem::exists(live.temp_path()));
  next.Commit();
  EXPECT_EQ(Slurp(target), "next");
  live.Commit();
  EXPECT_EQ(Slurp(target), "live");
  ::close(held);
}

mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A file written anew keeps the permission bits of the one it replaces; a
// new one takes the umask's; one made from a database is never more open
// than the mode it is told. While it is written only its owner may read it.
TEST_F(NewFileTest, ANewFileKeepsThePrivacyOfTheFileItReplaces) {
  const mode_t umask_mode = 0644 & ~UserUmask();
  const struct Case {
    const char* what;
    std::optional<mode_t> old_mode;   // nothing: no old file
    std::optional<mode_t> most_open;
    mode_t expected;
  } cases[] = {
      {"a private file", 0600, std::nullopt, 0600},
      {"a file for its group", 0640, std::nullopt, 0640},
      {"a file open to all", 0666, std::nullopt, 0666},
      {"a new file", std::nullopt, std::nullopt, umask_mode},
      {"a new file made from a private one", std::nullopt, 0600, 0600},
      {"a new file made from a group's one", std::nullopt, 0640, umask_mode & 0740},
      {"an open file replaced from a private one", 0644, 0600, 0600},
      {"a private file replaced from an open one", 0600, 0644, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path target = drive() / "OUT.LST";
    std::filesystem::remove(target);
    if (c.old_mode) {
      Put(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), *c.old_mode), 0);
    }
    NewFile file;
    file.Create(target, NewFileOptions{.most_open = c.most_open});
    file.Append("new");
    EXPECT_EQ(ModeOf(file.temp_path()), 0600u) << "while it is written";
    file.Commit();
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(ModeOf(target), c.expected);
  }
}

// As a user who is not root: a file the user may not write is never
// replaced ("Protected Disk."), and an old file's group that the user may
// not give the new one takes its group's bits along.
TEST_F(NewFileTest, AFileTheUserMayNotWriteIsNeverReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  std::filesystem::permissions(root_, std::filesystem::perms::all);
  std::filesystem::permissions(drive(), std::filesystem::perms::all);
  const std::filesystem::path locked = drive() / "CL.DTA", grouped = drive() / "CL.INX";
  Put(locked, "old data");
  Put(grouped, "old index");
  ASSERT_EQ(::chown(locked.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  ASSERT_EQ(::chown(grouped.c_str(), 65534, 0), 0);
  ASSERT_EQ(::chmod(grouped.c_str(), 0660), 0);
  const ChildResult child = RunInChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    std::string out;
    try {
      NewFile file;
      file.Create(locked);
      out = "created";
    } catch (const FileError& e) {
      out = std::to_string(e.number()) + " " + e.what();
    }
    NewFile index;
    index.Create(grouped);
    index.Append("new index");
    index.Commit();
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    ::_exit(0);
  });
  ASSERT_EQ(child.exit_status, 0);
  EXPECT_EQ(child.output, "70 Protected Disk.");
  EXPECT_EQ(Slurp(locked), "old data");
  EXPECT_EQ(ModeOf(locked), 0444u);
  EXPECT_EQ(Slurp(grouped), "new index");
  struct stat st;
  ASSERT_EQ(::stat(grouped.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the group's bits go with the group";
  EXPECT_EQ(FolderNames(drive()), (std::vector<std::string>{"CL.DTA", "CL.INX"}));
}

}  // namespace
}  // namespace kx
