#include "platform/files/mapped_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/file_error.h"
#include "testing/headless_machine.h"
#include "testing/small_disk.h"

namespace kx {
namespace {

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.number();
  }
  return 0;
}

class MappedFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Path(const char* name) const { return m_.DrivePath('A') / name; }
  HeadlessMachine m_;
};

// A work file planted as a link to a file outside the drive is replaced by
// a file of its own, never written through.
TEST_F(MappedFileTest, APlantedLinkIsReplacedNotFollowed) {
  std::filesystem::path victim = m_.root() / "victim";
  { std::ofstream(victim) << "precious"; }
  std::filesystem::create_symlink(victim, Path("W.$$$"));
  MappedFile f;
  f.Open(Path("W.$$$"), 3);
  f.Reserve(1);
  f.Write(1, "KEY");
  f.Close();
  EXPECT_EQ(FileBytes(victim), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(Path("W.$$$")));
  EXPECT_EQ(FileBytes(Path("W.$$$")), "KEY");
}

TEST_F(MappedFileTest, WritesAreInTheFileAtOnce) {
  MappedFile f;
  f.Open(Path("W.$$$"), 3);
  f.Reserve(2);
  f.Write(2, "BBB");
  f.Write(1, "AAA");
  // Seen by an ordinary read while the file is still open.
  EXPECT_EQ(FileBytes(Path("W.$$$")), "AAABBB");
  f.Reserve(4);  // growing keeps what is there
  f.Write(4, "DDD");
  EXPECT_EQ(FileBytes(Path("W.$$$")), std::string("AAABBB\0\0\0DDD", 12));
  f.Close();

  f.Open(Path("W.$$$"), 3);  // made anew: an old work file's keys are gone
  f.Reserve(1);
  char out[3];
  f.Read(1, out);
  EXPECT_EQ(std::string(out, 3), std::string(3, '\0'));
  f.Read(2, out);  // beyond the room reserved this time
  EXPECT_EQ(std::string(out, 3), std::string(3, '\0'));
  EXPECT_EQ(ErrorOf([&] { f.Write(2, "XXX"); }), err::kBadRecordNumber);
  EXPECT_EQ(ErrorOf([&] { f.Write(0, "XXX"); }), err::kBadRecordNumber);
}

TEST_F(MappedFileTest, ReadOnlyPadsPastTheEndWithNul) {
  m_.WriteFile("A:D.DTA", "abcdefg");
  MappedFile f;
  f.OpenReadOnly(Path("D.DTA"), 3, 100);
  EXPECT_EQ(f.mapped_records(), 3);
  char out[3];
  f.Read(2, out);
  EXPECT_EQ(std::string(out, 3), "def");
  f.Read(3, out);
  EXPECT_EQ(std::string(out, 3), std::string("g\0\0", 3));
  f.Read(9, out);
  EXPECT_EQ(std::string(out, 3), std::string(3, '\0'));
  EXPECT_EQ(ErrorOf([&] { f.Write(1, "xyz"); }), err::kBadRecordNumber);

  f.OpenReadOnly(Path("D.DTA"), 3, 1);  // only the first record is looked at
  f.Read(2, out);
  EXPECT_EQ(std::string(out, 3), std::string(3, '\0'));

  m_.WriteFile("A:E.DTA", "");
  f.OpenReadOnly(Path("E.DTA"), 3, 100);
  f.Read(1, out);
  EXPECT_EQ(std::string(out, 3), std::string(3, '\0'));
}

TEST_F(MappedFileTest, Errors) {
  MappedFile f;
  EXPECT_EQ(ErrorOf([&] { f.OpenReadOnly(Path("NONE.DTA"), 3, 10); }), err::kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { f.Open(m_.DrivePath('Z') / "W.$$$", 3); }), err::kFileNotFound);
  char out[3];
  EXPECT_EQ(ErrorOf([&] { f.Read(1, out); }), err::kBadFileNumber);
}

TEST_F(MappedFileTest, FullDiskIsReportedWhenRoomIsReserved) {
  MappedFile f;
  int error, small;
  {
    FileSizeLimit limit(4096);
    f.Open(Path("W.$$$"), 100);
    error = ErrorOf([&] { f.Reserve(100); });
    small = ErrorOf([&] { f.Reserve(40); });
  }
  EXPECT_EQ(error, err::kDiskFull);
  EXPECT_EQ(small, 0);
  EXPECT_EQ(f.mapped_records(), 40);
}

}  // namespace
}  // namespace kx
