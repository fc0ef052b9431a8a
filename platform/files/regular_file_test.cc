// Every way the file layer opens a file of a drive, met with a name that is
// a link to a file outside the data folder, a dangling link, a FIFO, a link
// to an endless device or a folder: the open is refused at once, with a
// message that names the file, and nothing outside the data folder is
// changed or created.
#include "platform/files/regular_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/files/database_lock.h"
#include "platform/files/drives.h"
#include "platform/files/file_error.h"
#include "platform/files/mapped_file.h"
#include "platform/files/new_file.h"
#include "platform/printing/printer.h"
#include "platform/files/random_file.h"
#include "platform/text/text_file_reader.h"
#include "testing/child_process.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

enum class Planted { kLinkOutside, kDanglingLink, kFifo, kLinkToZero, kFolder, kDevice };

const char* Describe(Planted p) {
  switch (p) {
    case Planted::kLinkOutside: return "a link to a file outside";
    case Planted::kDanglingLink: return "a dangling link";
    case Planted::kFifo: return "a FIFO";
    case Planted::kLinkToZero: return "a link to /dev/zero";
    case Planted::kFolder: return "a folder";
    case Planted::kDevice: return "a link to /dev/null";
  }
  return "";
}

class PlantedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kx-planted-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    top_ = pattern;
    root_ = top_ / "data";
    outside_ = top_ / "outside";
    fs::create_directories(root_ / "A");
    fs::create_directories(outside_);
    std::ofstream(outside_ / "PRECIOUS.TXT", std::ios::binary) << "precious\r\n";
  }
  void TearDown() override { fs::remove_all(top_); }

  void Plant(const fs::path& at, Planted kind) {
    switch (kind) {
      case Planted::kLinkOutside: fs::create_symlink(outside_ / "PRECIOUS.TXT", at); break;
      case Planted::kDanglingLink: fs::create_symlink(outside_ / "NEW.TXT", at); break;
      case Planted::kFifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
      case Planted::kLinkToZero: fs::create_symlink("/dev/zero", at); break;
      case Planted::kFolder: fs::create_directory(at); break;
      case Planted::kDevice: fs::create_symlink("/dev/null", at); break;
    }
  }

  // Nothing outside the data folder was changed or made.
  void ExpectOutsideUntouched(const std::string& what) {
    EXPECT_EQ(ReadAll(outside_ / "PRECIOUS.TXT"), "precious\r\n") << what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside_ / "NEW.TXT"))) << what;
  }

  fs::path top_, root_, outside_;
};

// Runs `open` in a child that an alarm ends, so an open or a read that
// waits for ever fails the test instead of hanging it. The child writes the
// error it met ("75 A:X.DTA: Not a Regular File") or "opened".
std::string OpenInChild(const std::function<void()>& open) {
  ChildResult child = RunInChild([&] {
    ::alarm(10);
    std::string out;
    try {
      open();
      out = "opened";
    } catch (const FileError& e) {
      out = std::to_string(e.number()) + " " + e.what();
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    ::_exit(0);
  });
  if (child.exit_status != 0) return "the child did not end by itself (it waited for ever, or grew without end)";
  return child.output;
}

TEST_F(PlantedFileTest, EveryOpenOfADriveFileRefusesAnythingButARegularFile) {
  struct Opener {
    const char* name;
    std::function<void(const Drives&, const std::string&)> open;
  };
  const Opener openers[] = {
      {"a record file opened to write (made when missing)",
       [](const Drives& d, const std::string& f) {
         RandomFile file;
         file.Open(d.Resolve(f), 10);
         file.Write(1, std::string("0123456789"));
         file.Close();
       }},
      {"a record file opened to read",
       [](const Drives& d, const std::string& f) {
         RandomFile file;
         file.OpenReadOnly(d.Resolve(f), 10);
         file.Read(1);
       }},
      {"a mapped record file",
       [](const Drives& d, const std::string& f) {
         MappedFile file;
         file.OpenReadOnly(d.Resolve(f), 10, 9999);
       }},
      {"a text file read line by line",
       [](const Drives& d, const std::string& f) {
         TextFileReader reader;
         reader.Open(d.Resolve(f));
         std::string line;
         while (reader.ReadLine(&line)) {
         }
       }},
      {"a whole file read without a limit", [](const Drives& d, const std::string& f) { d.ReadFile(f); }},
      {"a whole file read up to a limit", [](const Drives& d, const std::string& f) { d.ReadFile(f, 1000); }},
  };
  for (Planted kind : {Planted::kLinkOutside, Planted::kDanglingLink, Planted::kFifo, Planted::kLinkToZero,
                       Planted::kFolder}) {
    for (const Opener& opener : openers) {
      const std::string what = std::string(opener.name) + ", " + Describe(kind);
      const fs::path at = root_ / "A" / "X.DTA";
      Plant(at, kind);
      Drives drives(root_);
      EXPECT_EQ(OpenInChild([&] { opener.open(drives, "A:X.DTA"); }), "75 A:X.DTA: Not a Regular File") << what;
      ExpectOutsideUntouched(what);
      // The planted name itself is left as it was.
      EXPECT_EQ(fs::symlink_status(at).type(), kind == Planted::kFifo     ? fs::file_type::fifo
                                               : kind == Planted::kFolder ? fs::file_type::directory
                                                                          : fs::file_type::symlink)
          << what;
      fs::remove_all(at);
    }
  }
}

TEST_F(PlantedFileTest, ARecordFileIsMadeOnlyWhereNothingStands) {
  Drives drives(root_);
  RandomFile file;
  file.Open(drives.Resolve("A:NEW.DTA"), 4);
  file.Write(1, std::string("ABC\r"));
  file.Close();
  EXPECT_EQ(ReadAll(root_ / "A" / "NEW.DTA"), "ABC\r");
  EXPECT_EQ(fs::symlink_status(root_ / "A" / "NEW.DTA").type(), fs::file_type::regular);
}

TEST_F(PlantedFileTest, AWholeFileReadStopsAtItsLimit) {
  Drives drives(root_);
  std::ofstream(root_ / "A" / "EXACT.KEY", std::ios::binary) << std::string(100, 'x');
  std::ofstream(root_ / "A" / "OVER.KEY", std::ios::binary) << std::string(101, 'x');
  EXPECT_EQ(drives.ReadFile("A:EXACT.KEY", 100), std::string(100, 'x'));
  try {
    drives.ReadFile("A:OVER.KEY", 100);
    ADD_FAILURE() << "a file past its limit was read";
  } catch (const FileError& e) {
    EXPECT_EQ(e.number(), err::kTooMuchInput);
    EXPECT_STREQ(e.what(), "A:OVER.KEY: Too much Input");
  }
  std::ofstream(root_ / "PRT.CTL", std::ios::binary) << std::string(101, 'x');
  EXPECT_THROW(drives.ReadRootFile("PRT.CTL", 100), FileError);
}

// The printer file may be a link to a printer port (a character device), as
// a device file lives outside the data folder; a link to anything else is
// refused and nothing is printed through it.
TEST_F(PlantedFileTest, ThePrinterFileIsARegularFileOrAPrinterPort) {
  ::unsetenv("KX_PRINTER");
  for (Planted kind : {Planted::kLinkOutside, Planted::kDanglingLink, Planted::kFifo, Planted::kFolder,
                       Planted::kDevice}) {
    const std::string what = std::string("LPT1.PRN as ") + Describe(kind);
    Plant(root_ / "LPT1.PRN", kind);
    const std::string result = OpenInChild([&] {
      std::unique_ptr<Printer> printer = MakeSystemPrinter(root_);
      printer->Write("LABEL\r\n");
      printer->Finish();
    });
    EXPECT_EQ(result, kind == Planted::kDevice ? "opened" : "75 LPT1.PRN: Not a Regular File") << what;
    ExpectOutsideUntouched(what);
    fs::remove_all(root_ / "LPT1.PRN");
  }
}

// A file a program writes in place, with a second name outside the data
// folder (a hard link): the write is refused with a message naming it and
// the outside file keeps its bytes; it may still be read. The sort's work
// file and a file written anew replace the name instead, and the outside
// file keeps its bytes too.
TEST_F(PlantedFileTest, AFileWithASecondLinkIsNeverWrittenThroughIt) {
  ::unsetenv("KX_PRINTER");
  const Drives drives(root_);
  const struct Case {
    const char* what;
    const char* name;  // in drive A, or the data folder for LPT1.PRN
    std::function<void()> write;
    std::string result;  // what the child met
  } cases[] = {
      {"the data file opened for writing", "A/CL.DTA", [&] {
         RandomFile file;
         file.Open(root_ / "A" / "CL.DTA", 10);
         file.Write(1, std::string(10, 'X'));
       }, "76 A:CL.DTA: Has a Second Link"},
      {"the index opened for writing", "A/CL.INX", [&] {
         RandomFile file;
         file.Open(root_ / "A" / "CL.INX", 6);
       }, "76 A:CL.INX: Has a Second Link"},
      {"the lock file", "A/CL.LCK", [&] {
         DatabaseLocks locks;
         locks.Lock(drives, "A:CL", LockMode::kExclusive);
       }, "76 A:CL.LCK: Has a Second Link"},
      {"the printer file", "LPT1.PRN", [&] {
         std::unique_ptr<Printer> printer = MakeSystemPrinter(root_);
         printer->Write("LABEL\r\n");
         printer->Finish();
       }, "76 LPT1.PRN: Has a Second Link"},
      {"the data file read", "A/CL.DTA", [&] {
         RandomFile file;
         file.OpenReadOnly(root_ / "A" / "CL.DTA", 10);
         if (file.Read(1) != "precious\r\n") throw FileError(err::kDeviceIoError);
       }, "opened"},
      {"an old sort work file", "A/SORTWORK.$$$", [&] {
         MappedFile work;
         if (!work.Open(root_ / "A" / "SORTWORK.$$$", 4)) throw FileError(err::kFileExists);
         work.Reserve(2);
         work.Write(1, "KEYS");
         struct stat st;
         if (::stat((root_ / "A" / "SORTWORK.$$$").c_str(), &st) != 0 || st.st_nlink != 1) {
           throw FileError(err::kSecondLink);
         }
       }, "opened"},
      {"a file written anew", "A/CL.INX", [&] { drives.WriteFileAtomic("A:CL.INX", "new index"); }, "opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path linked = root_ / c.name;
    fs::create_hard_link(outside_ / "PRECIOUS.TXT", linked);
    EXPECT_EQ(OpenInChild(c.write), c.result);
    ExpectOutsideUntouched(c.what);
    if (c.result == "opened" && std::string(c.what) != "the data file read") {
      EXPECT_EQ(fs::hard_link_count(outside_ / "PRECIOUS.TXT"), 1u) << "the name was made anew";
    }
    fs::remove(linked);
  }
}

}  // namespace
}  // namespace kx
