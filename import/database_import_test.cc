#include "import/database_import.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/database/open_database.h"
#include "common/database/record_file.h"
#include "platform/files/database_lock.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_error.h"
#include "testing/headless_machine.h"
#include "testing/sample_database.h"

namespace kx {
namespace {

class ListedLines : public LineSource {
 public:
  explicit ListedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool ReadLine(std::string* line) override {
    if (next_ >= lines_.size()) return false;
    *line = lines_[next_++];
    return true;
  }

 protected:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Lines that stop with a read error after `good` of them.
class FailingLines : public ListedLines {
 public:
  FailingLines(std::vector<std::string> lines, size_t good) : ListedLines(std::move(lines)), good_(good) {}
  bool ReadLine(std::string* line) override {
    if (next_ == good_) throw FileError(err::kDeviceIoError);
    return ListedLines::ReadLine(line);
  }

 private:
  size_t good_;
};

std::vector<std::string> NumberedLines(int count, const std::string& prefix = "R") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// A database of three records that an import replaces.
class DatabaseImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSampleDatabase(m_, "A:CLIENTS", fields_, {{"JONES", "AUSTIN"}, {"ADAMS", "CHICAGO"}, {"BAKER", "DENVER"}});
    old_data_ = m_.ReadFile("A:CLIENTS.DTA");
    old_index_ = m_.ReadFile("A:CLIENTS.INX");
  }

  ImportResult Import(LineSource& input, ImportFormat format = ImportFormat::kText) {
    RecordReader reader(input, format, layout_);
    return ImportDatabase(m_.drives, "A:CLIENTS", layout_, ScrambleKey{}, reader);
  }
  ImportResult Import(std::vector<std::string> lines, ImportFormat format = ImportFormat::kText) {
    ListedLines input(std::move(lines));
    return Import(input, format);
  }

  // The database's files as they were, and no new file left beside them.
  void ExpectUnchanged(const std::string& what) {
    EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), old_data_) << what;
    EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), old_index_) << what;
    EXPECT_EQ(FolderEntries(), 3u) << what;
  }
  size_t FolderEntries() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_.DrivePath('A'))) ++n;
    return n;
  }

  HeadlessMachine m_;
  std::vector<FieldDef> fields_ = {{"NAME", 6}, {"CITY", 4}};
  Layout layout_ = MakeLayout(fields_);
  std::string old_data_;
  std::string old_index_;
};

TEST_F(DatabaseImportTest, RecordsReplaceTheDatabaseFromRecordOne) {
  ImportResult r = Import({"SMITH BOST", "LEE"});
  EXPECT_EQ(r.status, ImportStatus::kImported);
  EXPECT_EQ(r.records, 2);
  // The old third record is gone with the old file; the end markers stand
  // at position 3.
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), "SMITH BOST\rLEE       \r\\          ");
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), "SMBO0001LE  0002\\       ");
  EXPECT_EQ(FolderEntries(), 3u);
}

TEST_F(DatabaseImportTest, EmptyInputEmptiesTheDatabase) {
  ImportResult r = Import(std::vector<std::string>{});
  EXPECT_EQ(r.status, ImportStatus::kImported);
  EXPECT_EQ(r.records, 0);
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), "\\          ");
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), "\\       ");
}

TEST_F(DatabaseImportTest, FailuresLeaveTheDatabaseAsItWas) {
  {
    ListedLines input({"-1,0", "BOT", "1,0", "\"SMITH\"", "1,0", "\"X\"", "-1,0", "BOT", "1,0"});
    const ImportResult r = Import(input, ImportFormat::kDif);
    EXPECT_EQ(r.status, ImportStatus::kProblems);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].text, "ends inside a tuple");
    ExpectUnchanged("a DIF that ends inside a tuple");
  }
  {
    FailingLines input(NumberedLines(20), 10);
    ImportResult r = Import(input);
    EXPECT_EQ(r.status, ImportStatus::kFailed);
    EXPECT_EQ(r.error_number, err::kDeviceIoError);
    ExpectUnchanged("a read error");
  }
  {
    const ImportResult r = Import(NumberedLines(kMaxRecords + 1));
    EXPECT_EQ(r.status, ImportStatus::kProblems);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].text, "holds more than 9999 records");
    ExpectUnchanged("10,000 records");
  }
}

TEST_F(DatabaseImportTest, TheMostRecordsAnIndexNumbers) {
  ImportResult r = Import(NumberedLines(kMaxRecords));
  ASSERT_EQ(r.status, ImportStatus::kImported);
  EXPECT_EQ(r.records, kMaxRecords);
  RecordFile index;
  index.Open(m_.drives, "A:CLIENTS", ".INX", static_cast<size_t>(layout_.entry_size), ScrambleKey{});
  EXPECT_EQ(index.Read(kMaxRecords), "R9  9999");
  EXPECT_EQ(index.Read(kMaxRecords + 1), "\\       ");
  EXPECT_EQ(CountRecords(index), kMaxRecords);
}

// Every write and rename of an import made to fail in turn: a failure
// before the commit is begun leaves the database as it was; a step of the
// commit that fails is carried out again, and the import is whole.
TEST_F(DatabaseImportTest, EveryFailingWriteOrRenameLeavesTheDatabaseWhole) {
  ASSERT_EQ(Import({"SMITH BOST", "LEE"}).status, ImportStatus::kImported);
  const std::string new_data = m_.ReadFile("A:CLIENTS.DTA");
  const std::string new_index = m_.ReadFile("A:CLIENTS.INX");
  SetUp();
  for (int error : {ENOSPC, EIO}) {
    int n = 1;
    int failed = 0;
    for (;; ++n) {
      const std::string what = "operation " + std::to_string(n) + " failing";
      ImportResult r;
      bool triggered;
      {
        ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = error});
        r = Import({"SMITH BOST", "LEE"});
        triggered = FileFaultTriggered();
      }
      if (!triggered) {
        EXPECT_EQ(r.status, ImportStatus::kImported);
        break;
      }
      if (r.status == ImportStatus::kImported) {
        EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), new_data) << what;
        EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), new_index) << what;
      } else {
        ++failed;
        EXPECT_EQ(r.status, ImportStatus::kFailed) << what;
        EXPECT_EQ(r.error_number, error == ENOSPC ? err::kDiskFull : err::kDeviceIoError) << what;
        ExpectUnchanged(what);
      }
      EXPECT_EQ(m_.DriveFiles().size(), 3u) << what << ": a temporary file or a commit record is left";
      SetUp();
    }
    // The two files' writes, the commit record's write and its rename.
    EXPECT_EQ(failed, 4);
    SetUp();
  }
}

// A disk that fails for good from one operation on: the import says it
// failed, and the database is as it was, or, when the commit record was
// already written, the next program that opens it finishes the import.
TEST_F(DatabaseImportTest, ADiskFailingForGoodLeavesTheDatabaseAsBeforeOrAsAfter) {
  ASSERT_EQ(Import({"SMITH BOST"}).status, ImportStatus::kImported);
  const std::string new_data = m_.ReadFile("A:CLIENTS.DTA");
  const std::string new_index = m_.ReadFile("A:CLIENTS.INX");
  SetUp();
  int as_before = 0, as_after = 0;
  for (int n = 1;; ++n) {
    const std::string what = "operations failing from " + std::to_string(n);
    ImportResult r;
    bool triggered;
    {
      ScopedFileFaults faults(FaultPlan{.fail_at = n, .error = ENOSPC, .keep_failing = true});
      r = Import({"SMITH BOST"});
      triggered = FileFaultTriggered();
    }
    if (!triggered) break;
    {
      DatabaseLocks locks;
      const OpenedDatabase opened = OpenDatabase(m_.drives, locks, "A:CLIENTS", LockMode::kExclusive, nullptr);
      EXPECT_TRUE(opened.ok()) << what << ": " << RefusalMessage(opened);
    }
    const std::string data = m_.ReadFile("A:CLIENTS.DTA");
    const std::string index = m_.ReadFile("A:CLIENTS.INX");
    const bool before = data == old_data_ && index == old_index_;
    const bool after = data == new_data && index == new_index;
    EXPECT_TRUE(before || after) << what;
    // Once the commit is recorded the import is made: it is never told as
    // a database left unchanged.
    EXPECT_EQ(r.status, after ? ImportStatus::kFinishedAtNextOpen : ImportStatus::kFailed) << what;
    const std::vector<std::string> told = ImportReportLines(r, "B:IN.TXT", "A:CLIENTS", layout_, ImportMode::kReplace);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().ends_with(after ? "is finished when it is next opened." : "A:CLIENTS is unchanged."), true)
        << what << ": " << told.back();
    as_before += before;
    as_after += after;
    EXPECT_EQ(m_.DriveFiles().size(), 3u) << what << ": a temporary file or a commit record is left";
    SetUp();
  }
  EXPECT_GT(as_before, 0);
  EXPECT_GT(as_after, 0);
}

TEST_F(DatabaseImportTest, ProtectedDatabaseIsScrambledByPosition) {
  const ScrambleKey key = DeriveKey("SECRET");
  ListedLines input({"SMITH BOST", "SMITH BOST"});
  RecordReader reader(input, ImportFormat::kText, layout_);
  ASSERT_EQ(ImportDatabase(m_.drives, "A:CLIENTS", layout_, key, reader).status, ImportStatus::kImported);
  const std::string raw = m_.ReadFile("A:CLIENTS.DTA");
  EXPECT_EQ(raw.size(), 3u * 11u);
  EXPECT_NE(raw.substr(0, 11), "SMITH BOST\r");
  EXPECT_NE(raw.substr(0, 11), raw.substr(11, 11)) << "the same record at another number";
  RecordFile data;
  RecordFile index;
  data.Open(m_.drives, "A:CLIENTS", ".DTA", 11, key);
  index.Open(m_.drives, "A:CLIENTS", ".INX", 8, key);
  EXPECT_EQ(data.Read(2), "SMITH BOST\r");
  EXPECT_EQ(data.Read(3), "\\          ");
  EXPECT_EQ(index.Read(2), "SMBO0002");
  EXPECT_EQ(index.Read(3), "\\       ");
}

// A process killed in the middle of an import (its new files partly
// written) leaves the database as it was.
TEST_F(DatabaseImportTest, KilledImportLeavesTheDatabase) {
  // Long records, so that pieces of both new files are on the disk when
  // the process dies.
  std::vector<FieldDef> wide(41, FieldDef{"F", 65});
  WriteSampleDatabase(m_, "A:CLIENTS", wide, {{"OLD"}});
  old_data_ = m_.ReadFile("A:CLIENTS.DTA");
  old_index_ = m_.ReadFile("A:CLIENTS.INX");
  const Layout layout = MakeLayout(wide);

  class DyingLines : public ListedLines {
   public:
    using ListedLines::ListedLines;
    bool ReadLine(std::string* line) override {
      if (next_ == 250) ::raise(SIGKILL);
      return ListedLines::ReadLine(line);
    }
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DyingLines input(NumberedLines(300, std::string(2000, 'x')));
    RecordReader reader(input, ImportFormat::kText, layout);
    ImportDatabase(m_.drives, "A:CLIENTS", layout, ScrambleKey{}, reader);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.DTA"), old_data_);
  EXPECT_EQ(m_.ReadFile("A:CLIENTS.INX"), old_index_);
  // The partly written files stay behind under names no listing shows.
  EXPECT_EQ(m_.drives.List('A', "DTA"), std::vector<std::string>{"CLIENTS"});
  EXPECT_GT(FolderEntries(), 3u);
}

}  // namespace
}  // namespace kx
