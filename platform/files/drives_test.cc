/*
 * Checks Drives and RandomFile against real files in a temporary data root made afresh for each
 * test. Only the folder A exists there, which lets B stand for a drive that is not ready. Results
 * are checked both through the classes and by looking at the folder directly, so leftover files
 * and wrong sizes show up too.
 */
#include "platform/files/drives.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/fault_injection.h"
#include "platform/files/random_file.h"

namespace kx {
namespace {

class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-drives-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directory(root_ / "A");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(DrivesTest, NamesThatCannotLeaveTheDriveFolder) {
  Drives drives(root_);
  EXPECT_EQ(drives.Resolve("A:CLIENTS.HDR"), root_ / "A" / "CLIENTS.HDR");
  // The second name sits at both size limits, eight characters and three, and shows the drive
  // letter being folded.
  EXPECT_EQ(drives.Resolve("a:SORTWORK.$$$"), root_ / "A" / "SORTWORK.$$$");
  for (const char* bad : {"A:../X.HDR", "A:/ETC.HDR", "A:.HDR", "A:TOOLONGNAME.HDR", "A:X.HDRS", "I:X.HDR",
                          "A:x.hdr", "A:X Y.HDR", "AX.HDR", "", "A:X.H.R"}) {
    try {
      drives.Resolve(bad);
      // A non-fatal failure lets the loop go on to the remaining names.
      ADD_FAILURE() << bad << " was accepted";
    } catch (const FileError& e) {
      EXPECT_EQ(e.number(), err::kBadFileName) << bad;
    }
  }
}

TEST_F(DrivesTest, MissingDriveFolderIsNotReady) {
  Drives drives(root_);
  EXPECT_FALSE(drives.DriveReady('B'));
  try {
    // A missing drive throws even from Exists, instead of passing for a missing file.
    drives.Exists("B:X.HDR");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), err::kDiskNotReady);
  }
  EXPECT_THROW(drives.List('B', "HDR"), FileError);
}

TEST_F(DrivesTest, ListsBaseNamesWithTheExtension) {
  Drives drives(root_);
  for (const char* f : {"B.HDR", "A!.HDR", "C.DTA", "lower.HDR", "TOOLONGNAME.HDR"}) std::ofstream(root_ / "A" / f);
  // A folder with an acceptable name and the right extension must still be left out.
  std::filesystem::create_directory(root_ / "A" / "DIR.HDR");
  EXPECT_EQ(drives.List('A', "HDR"), (std::vector<std::string>{"A!", "B"}));
}

TEST_F(DrivesTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  Drives drives(root_);
  drives.WriteFileAtomic("A:X.KEY", "first");
  drives.WriteFileAtomic("A:X.KEY", "second");
  EXPECT_EQ(drives.ReadFile("A:X.KEY"), "second");
  // A count of one shows that no temporary file was left beside the result.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "A"), {}), 1);
}

TEST_F(DrivesTest, RandomFileReadsNulPastTheEnd) {
  RandomFile f;
  f.Open(root_ / "A" / "R.DTA", 4);
  // Records count from 1, so record 3 of 4 bytes covers offsets 8 to 11 and the file ends at 12.
  // Records 1 and 2 become a gap that reads as NUL, and record 4 lies past the end.
  f.Write(3, "abcd");
  EXPECT_EQ(f.Read(1), std::string(4, '\0'));
  EXPECT_EQ(f.Read(3), "abcd");
  EXPECT_EQ(f.Read(4), std::string(4, '\0'));
  EXPECT_THROW(f.Read(0), FileError);
  f.Close();
  EXPECT_EQ(std::filesystem::file_size(root_ / "A" / "R.DTA"), 12u);
}

TEST_F(DrivesTest, RandomFileWritesRecordsTogetherAsOneWrite) {
  RandomFile f;
  f.Open(root_ / "A" / "R.DTA", 4);
  f.Write(1, "aaaa");
  {
    // Operation 2 is set to fail, so three records written as separate operations would hit the
    // fault. The count stays at 1, and the next call is the one that fails.
    ScopedFileFaults faults(FaultPlan{.fail_at = 2});
    f.WriteRecords(2, "bbbbccccdddd", 3);
    EXPECT_EQ(FileOpsCounted(), 1);
    EXPECT_THROW(f.WriteRecords(5, "eeee", 1), FileError);
  }
  EXPECT_EQ(f.Read(3), "cccc");
  f.Close();
  // Four records of 4 bytes make 16, so the refused record 5 added nothing.
  EXPECT_EQ(std::filesystem::file_size(root_ / "A" / "R.DTA"), 16u);
  EXPECT_EQ(Drives(root_).ReadFile("A:R.DTA"), "aaaabbbbccccdddd");
}

}  // namespace
}  // namespace kx
